#pragma once
// Stand-in for the channel store's account service. The game never calls it;
// the launch only sets its two options, which it keeps and logs.

namespace Tessarine {

class ChannelService {
public:
    static ChannelService& shared();

    // Whether the service records usage data (on until the launch says off).
    void setDataLogging(bool on);
    bool isDataLogging() const { return m_bDataLogging; }
    // Whether its user centre offers the recharge entry (off until the launch
    // says on).
    void setRechargeEntry(bool on);
    bool isRechargeEntry() const { return m_bRechargeEntry; }

private:
    ChannelService() : m_bDataLogging(true), m_bRechargeEntry(false) {}

    bool m_bDataLogging;
    bool m_bRechargeEntry;
};

}  // namespace Tessarine
