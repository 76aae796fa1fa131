#pragma once

#include "catalog.h"

#include <QMap>
#include <QtGlobal>

#include <array>

// A node's services as the timing computations look them up: by the service
// byte that request and servicing events carry in argument1. A byte the file
// did not declare reads as the catch-all, as Node::serviceInfo gives it.
class ServiceTable
{
public:
    explicit ServiceTable(const QMap<qint16, NodeService> &services)
    {
        m_keys.fill(ServiceKey::Other);
        for (const NodeService &service : services) {
            if (service.id >= 0 && service.id < qint16(m_keys.size()))
                m_keys[std::size_t(service.id)] = service.catalogKey;
        }
    }

    // Precondition: service is a decoded argument1 (0 to 255); other values
    // read as the catch-all.
    qint32 catalogKey(qint32 service) const
    {
        return service >= 0 && service < qint32(m_keys.size()) ? m_keys[std::size_t(service)] : ServiceKey::Other;
    }

    // SEND_TO_HUB and RECEIVE_FROM_HUB address a hub; every other service a task.
    bool targetsHub(qint32 service) const
    {
        const qint32 key = catalogKey(service);
        return key == ServiceKey::SendToHub || key == ServiceKey::ReceiveFromHub;
    }

    friend bool operator==(const ServiceTable &a, const ServiceTable &b) { return a.m_keys == b.m_keys; }

private:
    static constexpr std::size_t ServiceBytes = 256;
    std::array<qint32, ServiceBytes> m_keys;
};
