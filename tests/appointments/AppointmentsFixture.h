/*
 * Gives appointment tests a day view in a real window over an SQLite document store in a temporary
 * directory, together with a second connection to the same file for reading and writing as another
 * tablet would. SetUp opens both connections and registers the appointment scenes against the
 * services; tests then put appointments, show the day view and read fields back. DeviceLocale
 * swaps the ICU default locale for the length of one scope.
 */
#pragma once

#include "appointments/AppointmentsScenes.h"
#include "appointments/DayViewController.h"
#include "model/AppointmentMapping.h"
#include "model/DocumentStore.h"
#include "platform/ScreenTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "store/sqlite/SqliteDocumentStore.h"
#include "support/TestSupport.h"
#include "views/AppServices.h"

#include <QTemporaryDir>

#include <unicode/locid.h>

#include <gtest/gtest.h>

namespace vendara::test {

// The ICU default locale for one test, as the device's language would set it.
class DeviceLocale {
public:
    // Setting the locale changes the default for the whole process until the destructor restores
    // the one saved here.
    explicit DeviceLocale(const char *name)
        : m_previous(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(name), status);
    }
    ~DeviceLocale() {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(m_previous, status);
    }
    // Copying is deleted so that the saved locale is restored exactly once.
    DeviceLocale(const DeviceLocale &) = delete;
    DeviceLocale &operator=(const DeviceLocale &) = delete;

private:
    icu::Locale m_previous;
};

// The day view in a window over a real SQLite store; `tablet` is a second connection to the
// same file, as another tablet or vendara-admin would write.
class AppointmentsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        // Both connections open the same file, so anything written through one is seen when the
        // file is read through the other.
        store = SqliteDocumentStore::open(m_dir.filePath(QStringLiteral("store.sqlite")), &error);
        ASSERT_TRUE(store) << error.toStdString();
        tablet = SqliteDocumentStore::open(m_dir.filePath(QStringLiteral("store.sqlite")), &error);
        ASSERT_TRUE(tablet) << error.toStdString();
        services.documents = store.get();
        registerAppointmentsScenes(storyboard, services);
    }
    void TearDown() override {
        // The window, which holds the day view, is deleted before the stores are closed; deleting
        // a null window when no view was shown does nothing.
        delete window;
        store.reset();
        tablet.reset();
    }

    // An appointment of today; `fields` replace the defaults.
    void putAppointment(const QString &id, Value::Map fields, DocumentStore *through = nullptr) {
        // The defaults give today at 09:00 and the name Asha Menon; any key in `fields` overwrites
        // its default, and other keys are added.
        Value::Map document = {
            {QStringLiteral("appointment_date"),
             Value(Timestamp::fromDateTime(todayRange().start.addSecs(9 * 3600)))},
            {QStringLiteral("patient_first_name"), Value(QStringLiteral("Asha"))},
            {QStringLiteral("patient_last_name"), Value(QStringLiteral("Menon"))},
        };
        for (auto &[key, value] : fields) {
            document[key] = value;
        }
        // Replace mode writes the whole document; the ASSERT only ends this helper, so a failed
        // write leaves the calling test running.
        bool done = false;
        (through ? through : store.get())
            ->set({QStringLiteral("appointments"), id}, document, DocumentStore::SetMode::Replace,
                  [&](const StoreError *error) {
                      EXPECT_EQ(error, nullptr);
                      done = true;
                  });
        ASSERT_TRUE(waitUntil([&] { return done; }));
    }

    // The stored fields of an appointment, read fresh.
    Value::Map readAppointment(const QString &id) {
        Value::Map fields;
        bool done = false;
        // The read goes through the second connection, so it reflects what reached the file; a
        // missing document gives an empty map.
        tablet->getDocument({QStringLiteral("appointments"), id},
                            [&](const DocumentSnapshot *snapshot, const StoreError *) {
                                if (snapshot && snapshot->exists()) {
                                    fields = snapshot->fields();
                                }
                                done = true;
                            });
        EXPECT_TRUE(waitUntil([&] { return done; }));
        return fields;
    }

    DayViewController *showDayView() {
        window = new Window;
        window->resize(1024, 768);
        day = qobject_cast<DayViewController *>(
            storyboard.instantiateViewController(QStringLiteral("dayView")));
        navigation = new NavigationController(day);
        window->setRootViewController(navigation);
        window->show();
        // The wait's result is not checked; tests that need rows wait for them on their own.
        waitUntil([&] { return day->isAppeared(); });
        return day;
    }

    QStringList shownIds() const {
        QStringList ids;
        for (const auto &record : day->dataSourceArray()) {
            // A record without an id appears as an empty string, so the list keeps one entry per
            // row.
            ids.append(record->appointmentId.value_or(QString()));
        }
        return ids;
    }

    // Declared first, so it is destroyed last, after both connections to the file inside it.
    QTemporaryDir m_dir;
    std::unique_ptr<DocumentStore> store;
    std::unique_ptr<DocumentStore> tablet;
    AppServices services;
    Storyboard storyboard{QStringLiteral("Main")};
    Window *window = nullptr;
    NavigationController *navigation = nullptr;
    DayViewController *day = nullptr;
};

} // namespace vendara::test
