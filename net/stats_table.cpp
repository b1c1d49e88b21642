// The network statistics table: one row per figure of ENet's for the first connection, in a fixed order.
#include "net/internal/stats_table.h"

#include <irrlicht/irrlicht.h>

#include <cwchar>
#include <enet/enet.h>

#include "net/NetworkManager.h"

namespace {

struct CellText {
    wchar_t text[48];
};

void print(CellText& cell, const wchar_t* format, double value) { std::swprintf(cell.text, 48, format, value); }

void printLimit(CellText& cell, uint32_t bitsPerSecond)
{
    if (bitsPerSecond == 0)
        std::swprintf(cell.text, 48, L"n/a");
    else
        print(cell, L"%0.0f", bitsPerSecond);
}

double percent(uint32_t part, uint32_t whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; }

struct StatsRow {
    const wchar_t* name;
    void (*value)(const PeerStatistics& figures, CellText& cell);
};

// The rows in the table's order; a table that has rows keeps them, so the order is fixed for the window's life.
const StatsRow statsRows[] = {
    {L"Ping (ms)", [](const PeerStatistics& s, CellText& c) { print(c, L"%0.0f", s.pingMs); }},
    {L"Congestion limit bps", [](const PeerStatistics& s, CellText& c) { printLimit(c, s.congestionLimitBps); }},
    {L"Bandwidth limit bps", [](const PeerStatistics& s, CellText& c) { printLimit(c, s.bandwidthLimitBps); }},
    {L"Send messages", [](const PeerStatistics& s, CellText& c) { print(c, L"%0.0f", s.sendMessages); }},
    {L"Send buffer bytes", [](const PeerStatistics& s, CellText& c) { print(c, L"%0.0f", double(s.sendBytes)); }},
    {L"Resend messages", [](const PeerStatistics& s, CellText& c) { print(c, L"%0.0f", s.resendMessages); }},
    {L"Resend buffer bytes", [](const PeerStatistics& s, CellText& c) { print(c, L"%0.0f", double(s.resendBytes)); }},
    // ENet's current loss interval stands for the last second; its running mean for the connection's life.
    {L"Packet Loss %",
     [](const PeerStatistics& s, CellText& c) { print(c, L"%0.0f%%", percent(s.packetsLost, s.packetsSent)); }},
    {L"Packet Loss Avg%", [](const PeerStatistics& s, CellText& c) {
         print(c, L"%0.0f%%", percent(s.packetLoss, ENET_PEER_PACKET_LOSS_SCALE));
     }},
};
constexpr irr::u32 statsRowCount = sizeof statsRows / sizeof statsRows[0];

void addStatsRows(irr::gui::IGUITable* table)
{
    for (irr::u32 row = 0; row < statsRowCount; ++row) {
        table->addRow(row);
        table->setCellText(row, 0, statsRows[row].name);
    }
}

} // namespace

void fillStatsTable(NetworkManager& manager, irr::gui::IGUITable* table)
{
    NetPeer& peer = manager.peerLayer();
    const PeerGuid connection = peer.firstConnection();
    if (!table || connection == unassignedGuid)
        return;
    const PeerStatistics figures = peer.statistics(connection);
    if (table->getRowCount() == 0)
        addStatsRows(table);
    for (irr::u32 row = 0; row < statsRowCount && row < irr::u32(table->getRowCount()); ++row) {
        CellText cell;
        statsRows[row].value(figures, cell);
        table->setCellText(row, 1, cell.text);
    }
}
