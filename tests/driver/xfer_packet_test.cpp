/* The transfer packet's byte layout and its conversion from and to kernel packets. */
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "fennic/detail/L1_xfer_packet.h"
#include "fennic/L1_packet_api.h"

namespace {

L1_Packet makePacket(uint32_t dataSize) {
  L1_Packet packet;
  memset(&packet, 0, sizeof packet);
  packet.ServiceID = 0x0309;
  packet.ListElement.Priority = 128;
  packet.RequestingTaskID = 0x103;
  packet.DestinationPortID = 0x0002;
  packet.Timeout = 0xFFFFFFFEu;
  packet.Status = RC_TO;
  packet.SequenceNumber = 0x00010005u;
  packet.DataSize = dataSize;
  for (uint32_t i = 0; i < L1_PACKET_DATA_SIZE; i++) {
    packet.Data[i] = static_cast<L1_BYTE>(0xA0 + i);
  }
  return packet;
}

std::vector<L1_BYTE> bytesOf(const L1_XferPacket &xfer) {
  const L1_BYTE *first = reinterpret_cast<const L1_BYTE *>(&xfer);
  return std::vector<L1_BYTE>(first, first + sizeof xfer);
}

TEST(XferPacket, HeaderFieldsAreBigEndianAtTheirOffsets) {
  const L1_Packet packet = makePacket(5);
  L1_XferPacket xfer;
  ASSERT_EQ(RC_OK, L1_copyToXferPacket(&xfer, &packet));
  const std::vector<L1_BYTE> expectedHeader = {
      0x00, 0x00, 0x00, 0x05,  /* datasize */
      0x00, 0x00, 0x03, 0x09,  /* serviceid, zero-extended */
      0x00, 0x00, 0x00, 0x80,  /* priority 128 */
      0x00, 0x00, 0x01, 0x03,  /* taskid */
      0x00, 0x00, 0x00, 0x02,  /* portid */
      0xFF, 0xFF, 0xFF, 0xFE,  /* timeout */
      0x00, 0x00, 0x00, 0x02,  /* status RC_TO */
      0x00, 0x01, 0x00, 0x05,  /* sequencenumber */
  };
  const std::vector<L1_BYTE> bytes = bytesOf(xfer);
  EXPECT_EQ(expectedHeader, std::vector<L1_BYTE>(bytes.begin(), bytes.begin() + L1_XFER_HEADER_SIZE));
  EXPECT_EQ((std::vector<L1_BYTE>{0xA0, 0xA1, 0xA2, 0xA3, 0xA4}),
            std::vector<L1_BYTE>(bytes.begin() + L1_XFER_HEADER_SIZE, bytes.begin() + L1_XFER_HEADER_SIZE + 5));
}

/* A round trip keeps every field a link carries, for the smallest and the
 * largest payload; bytes past the payload never travel as stale data. */
TEST(XferPacket, RoundTripKeepsEveryCarriedFieldForPayloadBounds) {
  for (const uint32_t dataSize : {0u, 1u, L1_PACKET_DATA_SIZE}) {
    SCOPED_TRACE(dataSize);
    const L1_Packet sent = makePacket(dataSize);
    L1_XferPacket xfer;
    memset(&xfer, 0x5A, sizeof xfer);
    ASSERT_EQ(RC_OK, L1_copyToXferPacket(&xfer, &sent));
    EXPECT_EQ(dataSize, L1_XferPacket_dataSize(&xfer));
    for (uint32_t i = dataSize; i < L1_PACKET_DATA_SIZE; i++) {
      EXPECT_EQ(0, xfer.data[i]) << "transmit byte " << i;
    }

    L1_Packet received;
    memset(&received, 0xEE, sizeof received);
    ASSERT_EQ(RC_OK, L1_copyFromXferPacket(&received, &xfer));
    EXPECT_EQ(sent.ServiceID, received.ServiceID);
    EXPECT_EQ(sent.ListElement.Priority, received.ListElement.Priority);
    EXPECT_EQ(sent.RequestingTaskID, received.RequestingTaskID);
    EXPECT_EQ(sent.DestinationPortID, received.DestinationPortID);
    EXPECT_EQ(sent.Timeout, received.Timeout);
    EXPECT_EQ(sent.Status, received.Status);
    EXPECT_EQ(sent.SequenceNumber, received.SequenceNumber);
    EXPECT_EQ(dataSize, received.DataSize);
    EXPECT_EQ(0, memcmp(sent.Data, received.Data, dataSize));
  }
}

/* A receive packet from the pool still holds its last contents: everything
 * past the received bytes must read 0, and fields a link does not carry stay. */
TEST(XferPacket, ReceiveZeroFillsThePayloadAndKeepsNodeFields) {
  const L1_Packet sent = makePacket(5);
  L1_XferPacket xfer;
  ASSERT_EQ(RC_OK, L1_copyToXferPacket(&xfer, &sent));

  L1_Packet received;
  memset(&received, 0xEE, sizeof received);
  L1_List pool;
  received.OwnerPool = &pool;
  ASSERT_EQ(RC_OK, L1_copyFromXferPacket(&received, &xfer));
  for (uint32_t i = 5; i < L1_PACKET_DATA_SIZE; i++) {
    EXPECT_EQ(0, received.Data[i]) << "byte " << i;
  }
  EXPECT_EQ(&pool, received.OwnerPool);
}

/* A peer's datasize above 32 must never be copied: not even one whose low
 * byte alone would look valid. */
TEST(XferPacket, ReceiveRefusesOversizeDataSizeAndLeavesThePacketAlone) {
  for (const uint32_t announced : {33u, 64u, 0x100u, 0x120u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(announced);
    L1_XferPacket xfer;
    memset(&xfer, 0x11, sizeof xfer);
    xfer.datasize = hton32(announced);
    L1_Packet received;
    memset(&received, 0xEE, sizeof received);
    L1_Packet before;
    memcpy(&before, &received, sizeof before);
    EXPECT_EQ(RC_FAIL, L1_copyFromXferPacket(&received, &xfer));
    EXPECT_EQ(0, memcmp(&before, &received, sizeof before));
  }
}

TEST(XferPacket, TransmitRefusesAPacketLargerThanItsPayload) {
  const L1_Packet packet = makePacket(L1_PACKET_DATA_SIZE + 1);
  L1_XferPacket xfer;
  memset(&xfer, 0x5A, sizeof xfer);
  EXPECT_EQ(RC_FAIL, L1_copyToXferPacket(&xfer, &packet));
  EXPECT_EQ(0x5A5A5A5Au, xfer.datasize);
}

TEST(XferPacket, NullArgumentsFail) {
  L1_Packet packet = makePacket(0);
  L1_XferPacket xfer;
  EXPECT_EQ(RC_FAIL, L1_copyToXferPacket(NULL, &packet));
  EXPECT_EQ(RC_FAIL, L1_copyToXferPacket(&xfer, NULL));
  EXPECT_EQ(RC_FAIL, L1_copyFromXferPacket(NULL, &xfer));
  EXPECT_EQ(RC_FAIL, L1_copyFromXferPacket(&packet, NULL));
}

}  // namespace
