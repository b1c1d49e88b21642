// Diplomatic messages between empires: their topics, moods and attitudes, and the message an inbox holds.
#pragma once
#include <cstdint>

class empire;

// What a message is about (script enumeration DiploTopic; the values travel in message 132).
enum DiploTopic : int32_t {
    DT_Greetings = 0,
    DT_Demand = 1,
    DT_Treaty = 2,
    DT_Alliance = 3,
    DT_Trade = 4,
    DT_Peace = 5,
    DT_War = 6,
    DT_Request = 7,
    DT_Appease = 8,
    DT_Accept = 9,
    DT_Reject = 10,
    DT_Count = 11
};

// The tone of a message; two pairs of names share a value.
enum DiploMood : int32_t { DM_Neutral = 0, DM_Angry = 1, DM_Happy = 2, DM_Demanding = 1, DM_Begging = 2 };
constexpr int32_t diploMoodCount = 3;

enum DiploAttitude : int32_t { DA_Neutral = 0, DA_Passive = 1, DA_Aggressive = 2 };
constexpr int32_t diploAttitudeCount = 3;

// The answer a receiver gives a message.
enum DiploResponse : int32_t { DR_None = 0, DR_Accepted = 1, DR_Rejected = 2 };

// A delivered message (script type DiploMsg). The receiver's inbox owns it once the delivery job has run; scripts
// only ever borrow it. A script's treaty list and an answer command answer it (response, finished) on any thread,
// under the receiver's treaty lock; the AI hook answers it on the thread that updates empires, which alone touches
// the rest.
struct diplomacyMessage {
    diplomacyMessage(int32_t messageTopic, empire* sender) : topic(messageTopic), from(sender) {}

    DiploTopic getTopic() const { return DiploTopic(topic); }
    void setResponse(bool accept) { response = accept ? DR_Accepted : DR_Rejected; }
    void finish() { finished = true; }

    int32_t topic;
    int32_t response = DR_None;
    empire* from;
    bool finished = false;
};

// True for the topics a message may carry (0 up to DT_Count, which is none).
inline bool isDiploTopic(int64_t topic) { return topic >= 0 && topic < DT_Count; }
