#pragma once

#include <QCommandLineParser>
#include <QStringList>

#include <optional>

namespace vendara {

// The words of one vendara-admin command, read by QCommandLineParser: its options, -h/--help
// and the positional words. Errors are one line in the tool's own wording.
class CommandLine {
public:
    // An option that takes a value; `missing` is the error when no value follows it.
    struct ValueOption {
        QString name;
        QString valueName;
        QString missing;
    };

    CommandLine(const QStringList &flags = {}, const QList<ValueOption> &valueOptions = {});

    // False when a word is not understood; error() says which.
    bool parse(const QStringList &args);

    bool wantsHelp() const { return m_parser.isSet(m_help); }
    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    QString value(const QString &name) const { return m_parser.value(name); }
    QStringList positional() const { return m_parser.positionalArguments(); }
    const QString &error() const { return m_error; }
    // The option word that was not understood, as typed; empty for other errors.
    const QString &unknownWord() const { return m_unknownWord; }

    // QCommandLineParser gives an option one value; `--NAME A B C` is taken out of `args`
    // first. The last one counts; nullopt with `error` when fewer than `count` words follow
    // (they are taken out too).
    static std::optional<QStringList> takeOption(QStringList *args, const QString &name, int count,
                                                 QString *error, const QString &missing);

    // The program's words as the system passed them: the reason when one is not valid UTF-8.
    // Read as text, broken bytes would all become U+FFFD and two names would read as one.
    static std::optional<QString> checkEncoding(int argc, char **argv);

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QList<ValueOption> m_valueOptions;
    QString m_error;
    QString m_unknownWord;
};

} // namespace vendara
