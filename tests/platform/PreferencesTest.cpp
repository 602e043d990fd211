/*
 * Checks Preferences backed by an ini file. Absent keys read false or an empty string, and set
 * values reach the file as key=true or key=false. A new instance on the same path reads them back,
 * including a removal made by another instance.
 */
#include "platform/base/Preferences.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vendara;

TEST(Preferences, AbsentKeysReadFalseAndValuesSurviveARestart) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    {
        // The first instance is confined to this block, so it is gone before the file is read
        // directly.
        Preferences fresh(path);
        EXPECT_FALSE(fresh.boolValue(QStringLiteral("biometric")));
        EXPECT_FALSE(fresh.boolValue(QStringLiteral("fingerDrawing")));
        EXPECT_EQ(fresh.stringValue(QStringLiteral("rememberedDoctor")), QString());
        fresh.setBool(QStringLiteral("biometric"), true);
        // Setting false explicitly checks that false is written out, not just left absent.
        fresh.setBool(QStringLiteral("fingerDrawing"), false);
        fresh.setString(QStringLiteral("rememberedDoctor"), QStringLiteral("dr.rao"));
    }
    // What a new process would read: the file itself.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("biometric=true")) << text.constData();
    EXPECT_TRUE(text.contains("fingerDrawing=false")) << text.constData();

    Preferences again(path);
    EXPECT_TRUE(again.boolValue(QStringLiteral("biometric")));
    EXPECT_FALSE(again.boolValue(QStringLiteral("fingerDrawing")));
    EXPECT_EQ(again.stringValue(QStringLiteral("rememberedDoctor")), QStringLiteral("dr.rao"));
    again.remove(QStringLiteral("rememberedDoctor"));
    // A fresh instance built after remove sees no value, so the removal reached the file without
    // any further call.
    EXPECT_EQ(Preferences(path).stringValue(QStringLiteral("rememberedDoctor")), QString());
}
