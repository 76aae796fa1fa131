/*
 * Registers the shell's resources at most once per process and loads interface icons from them by
 * file name.
 */
#include "shellresources.h"

#include <QIcon>
#include <QString>
#include <QtGlobal>

static void registerShellResources()
{
    Q_INIT_RESOURCE(shell);
}

void initShellResources()
{
    // The comma expression runs the registration while this static is initialised, so only the
    // first call registers; later calls find it already set.
    static const bool registered = (registerShellResources(), true);
    Q_UNUSED(registered)
}

QIcon shellIcon(const QString &name)
{
    return QIcon(QStringLiteral(":/interface/resources/") + name);
}
