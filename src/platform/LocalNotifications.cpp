/*
 * Keeps scheduled reminders and the icon badge number in the memory of one shared centre and logs
 * a reminder as it is scheduled, with no timer and no delivery.
 */
#include "platform/LocalNotifications.h"

#include "cocos2d/CCCommon.h"

namespace Tessarine {

const char* const LocalNotificationCenter::kDefaultSoundName = "UILocalNotificationDefaultSoundName";

// Built on the first call and kept until the program ends, so a reference to it stays good between
// calls.
LocalNotificationCenter& LocalNotificationCenter::shared() {
    static LocalNotificationCenter s_localNotificationCenter;
    return s_localNotificationCenter;
}

void LocalNotificationCenter::scheduleLocalNotification(const LocalNotification& notification) {
    m_vScheduled.push_back(notification);
    cocos2d::CCLogDebug("LocalNotification: %s at %02d:%02d:%02d from %04d-%02d-%02d (%s), badge %d: %s [%s]",
                        notification.repeatInterval == LocalNotification::kRepeatDay ? "daily" : "once",
                        notification.hour, notification.minute, notification.second, notification.year,
                        notification.month, notification.day,
                        notification.timeZone.empty() ? "local time" : notification.timeZone.c_str(),
                        notification.applicationIconBadgeNumber, notification.alertBody.c_str(),
                        notification.alertAction.c_str());
}

// Empties the list but leaves the badge number as it is; clearing that takes its own call with 0.
void LocalNotificationCenter::cancelAllLocalNotifications() {
    m_vScheduled.clear();
}

void LocalNotificationCenter::setApplicationIconBadgeNumber(int number) {
    m_nBadgeNumber = number;
}

// The null test comes first because a std::string must not be built from a null pointer.
std::string LocalizedBundleString(const char* key) {
    return key ? key : "";
}

}  // namespace Tessarine
