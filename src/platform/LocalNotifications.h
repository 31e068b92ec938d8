#pragma once
// Stand-in for the system's local notifications: a desktop has no
// notification centre the game can schedule on, so the launch's reminders are
// kept here and logged, and the icon badge is a number.

#include <string>
#include <vector>

namespace Tessarine {

struct LocalNotification {
    enum RepeatInterval { kRepeatNone, kRepeatDay };
    // The first fire date, in the calendar of the time zone below.
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Empty: the default (local) time zone, so the hour is local time.
    std::string timeZone;
    RepeatInterval repeatInterval = kRepeatNone;
    // kDefaultSoundName or a sound file of the bundle; empty: silent.
    std::string soundName;
    int applicationIconBadgeNumber = 0;
    std::string alertBody;
    std::string alertAction;
};

class LocalNotificationCenter {
public:
    static const char* const kDefaultSoundName;

    static LocalNotificationCenter& shared();

    // Keeps a copy and logs it; earlier ones stay scheduled.
    void scheduleLocalNotification(const LocalNotification& notification);
    const std::vector<LocalNotification>& scheduledLocalNotifications() const { return m_vScheduled; }
    void cancelAllLocalNotifications();

    void setApplicationIconBadgeNumber(int number);
    int applicationIconBadgeNumber() const { return m_nBadgeNumber; }

private:
    LocalNotificationCenter() : m_nBadgeNumber(0) {}

    std::vector<LocalNotification> m_vScheduled;
    int m_nBadgeNumber;
};

// The bundle's translation of a text under key; the key itself when the
// bundle has none (a desktop bundle carries no such table).
std::string LocalizedBundleString(const char* key);

}  // namespace Tessarine
