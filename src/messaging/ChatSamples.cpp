/*
 * Returns fixed sample lists, built afresh on each call. Patients are aggregate-initialised in
 * `nameObject`'s field order: name, id, picture name, date, last message and unread count. Patient
 * messages use the `senderId` strings that `ChatRecords` defines. The internal chat's entries are
 * string maps built by small lambdas, with the doctor's own messages signed by
 * `doctorDisplayName`.
 */
#include "messaging/ChatSamples.h"

namespace vendara::ChatSamples {

QList<nameObject> patients() {
    // The unread counts are 0, 1, 2 and 0, so only the second and third rows show a badge.
    return {
        {QStringLiteral("Arjun Mehta"), 1, QStringLiteral("patient02"), QStringLiteral("Sep 20"),
         QStringLiteral("My lower back pain is back since this morning."), 0},
        {QStringLiteral("Meera Nair"), 2, QStringLiteral("patient01"), QStringLiteral("Sep 20"),
         QStringLiteral("Could I book an appointment for Monday morning?"), 1},
        {QStringLiteral("Lena Fischer"), 3, QStringLiteral("patient03"), QStringLiteral("Sep 20"),
         QStringLiteral("Good morning doctor, hope you are well!"), 2},
        {QStringLiteral("Tomás Ortega"), 4, QStringLiteral("patient04"), QStringLiteral("Sep 20"),
         QStringLiteral("Can we move Thursday's session to Friday?"), 0},
    };
}

QList<messageObject> patientConversation() {
    // "0" and "1" are the values that decide a bubble's side: "0" becomes the left-hand sender
    // bubble and anything else the right-hand receiver bubble.
    const QString patient = QStringLiteral("0");
    const QString doctor = QStringLiteral("1");
    return {
        {patient,
         QStringLiteral("Good evening doctor, my lower back pain is back since this "
                        "morning."),
         QStringLiteral("06:19 pm")},
        {doctor, QStringLiteral("Sorry to hear that, Arjun. Did you lift anything heavy?"),
         QStringLiteral("06:22 pm")},
        {patient, QStringLiteral("I moved a few boxes at the office yesterday."),
         QStringLiteral("06:22")},
        {doctor,
         QStringLiteral("Does the pain go down into your leg, or does it stay in the back?"),
         QStringLiteral("06:24")},
        {patient, QStringLiteral("It stays in the lower back. Bending forward hurts the most."),
         QStringLiteral("06:25")},
        {patient, QStringLiteral("Sitting for long is difficult too."), QStringLiteral("06:25")},
        {doctor,
         QStringLiteral("Keep up the stretches we practised and use a warm pack twice a day. "
                        "Come in tomorrow at 10:00 so that we can examine it."),
         QStringLiteral("06:26")},
        {patient, QStringLiteral("Thank you doctor, I will be there at 10."),
         QStringLiteral("06:29")},
    };
}

// The one place the doctor's name is set, so the colleague conversation's own messages carry the
// same name.
QString doctorDisplayName() {
    return QStringLiteral("Dr. Anita Rao");
}

QList<ChatEntry> colleagues() {
    // Every colleague gets the same date. An empty `count` keeps the key present with no text.
    const auto colleague = [](const QString &name, const QString &image, const QString &message,
                              const QString &count) {
        return ChatEntry{{QStringLiteral("name"), name},
                         {QStringLiteral("image"), image},
                         {QStringLiteral("message"), message},
                         {QStringLiteral("count"), count},
                         {QStringLiteral("date"), QStringLiteral("Oct 23")}};
    };
    return {
        colleague(QStringLiteral("Dr. Kavya Menon"), QStringLiteral("colleague0"),
                  QStringLiteral("Hi Doctor"), QStringLiteral("1")),
        colleague(QStringLiteral("Dr. Rahul Iyer"), QStringLiteral("colleague1"),
                  QStringLiteral("Hi Doctor"), QString()),
        colleague(QStringLiteral("Dr. Joseph Paul"), QStringLiteral("colleague2"),
                  QStringLiteral("Hi madam"), QString()),
    };
}

QList<ChatEntry> colleagueConversation() {
    const QString colleague = QStringLiteral("Dr. Kavya Menon");
    // `isMe` is stored as "1" or "0" because every `ChatEntry` value is a string. Each message
    // gets the same fixed date.
    const auto message = [](const QString &text, bool isMe, const QString &sender) {
        return ChatEntry{{QStringLiteral("message"), text},
                         {QStringLiteral("isMe"), isMe ? QStringLiteral("1") : QStringLiteral("0")},
                         {QStringLiteral("date"), QStringLiteral("12 Oct,2019")},
                         {QStringLiteral("sender"), sender}};
    };
    // Taken from `doctorDisplayName`, so the sender of the doctor's own messages matches that
    // name.
    const QString me = doctorDisplayName();
    return {
        message(QStringLiteral("Hi Doctor, do you have a few minutes today to go over "
                               "Mr. Mehta's scans?"),
                false, colleague),
        message(QStringLiteral("Yes, I am free after my last patient. Shall we meet at five?"),
                true, me),
        message(QStringLiteral("Five works for me. Your cabin or the physio room?"), false,
                colleague),
        message(QStringLiteral("My cabin, I will have his reports ready."), true, me),
        message(QStringLiteral("Great, see you at five."), false, colleague),
        message(QStringLiteral("Great, see you at five."), false, colleague),
        message(QStringLiteral("See you then."), true, me),
    };
}

} // namespace vendara::ChatSamples
