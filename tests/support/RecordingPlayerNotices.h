#pragma once
// Player notices that write down every request, one line per call:
// "toast(text,3,0)", "ask(text,3,title,first,second)",
// "askValue(text,icon,value,first)", "closeToast". The answers of the
// questions are kept, in order, for the test to give. Installed while the
// object lives; the notices before it come back after.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/PlayerNotices.h"

namespace recording_player_notices_support {

class RecordingPlayerNotices : public Tessarine::PlayerNotices {
public:
    RecordingPlayerNotices() : before(Tessarine::PlayerNotices::Install(this)) {}
    ~RecordingPlayerNotices() override { Tessarine::PlayerNotices::Install(before); }

    void Toast(const char* text, unsigned int seconds, bool modal) override {
        std::ostringstream line;
        line << "toast(" << Str(text) << "," << seconds << "," << (modal ? 1 : 0) << ")";
        calls.push_back(line.str());
    }
    void CloseToast() override { calls.push_back("closeToast"); }
    void PurgeToast() override { calls.push_back("purgeToast"); }
    bool Ask(const Tessarine::PlayerQuestion& q, const Tessarine::PlayerAnswer& answer) override {
        std::ostringstream line;
        if (q.withValue)
            line << "askValue(" << Str(q.text) << "," << q.valueIcon << "," << q.value << ","
                 << Str(q.firstCaption) << ")";
        else
            line << "ask(" << Str(q.text) << "," << q.buttons << "," << Str(q.title) << ","
                 << Str(q.firstCaption) << "," << Str(q.secondCaption) << ")";
        calls.push_back(line.str());
        if (!shows) return false;
        answers.push_back(answer);
        return true;
    }
    bool ShowDamagedFile(const char* file) override {
        calls.push_back("damagedFile(" + Str(file) + ")");
        return shows;
    }
    cocos2d::CCScene* CreateDamagedFileScene(const char* file) override {
        calls.push_back("damagedFileScene(" + Str(file) + ")");
        return nullptr;
    }

    // Every call since the last Take, joined by "; ".
    std::string Take() {
        std::string all;
        for (const std::string& c : calls) all += (all.empty() ? "" : "; ") + c;
        calls.clear();
        return all;
    }

    // Gives the oldest open question this answer.
    void Answer(unsigned int bits) {
        ASSERT_FALSE(answers.empty()) << "no question is open";
        Tessarine::PlayerAnswer answer = answers.front();
        answers.erase(answers.begin());
        if (answer) answer(bits);
    }

    // False: every question and damaged-file box fails to show.
    bool shows = true;
    std::vector<Tessarine::PlayerAnswer> answers;

private:
    static std::string Str(const char* text) { return text ? text : ""; }

    std::vector<std::string> calls;
    Tessarine::PlayerNotices* before;
};

}  // namespace recording_player_notices_support
