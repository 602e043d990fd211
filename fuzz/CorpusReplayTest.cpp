// Every saved fuzz input, the seeds and every input that once found a fault, through the same
// target functions the fuzzers drive: a fault that comes back fails here, in the normal build.

#include "FuzzTargets.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vendara::fuzz;

namespace {

class CorpusReplay : public ::testing::TestWithParam<Target> {};

TEST_P(CorpusReplay, EverySavedInputRunsCleanly) {
    const QDir corpus(QStringLiteral(VENDARA_FUZZ_CORPUS "/") + GetParam().name);
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << "no corpus in " << corpus.path().toStdString();
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        // A failed property aborts the process, which fails the test with the file named above.
        EXPECT_EQ(GetParam().run(reinterpret_cast<const uint8_t *>(input.constData()),
                                 size_t(input.size())),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, ::testing::ValuesIn(Targets),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
