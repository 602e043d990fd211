/*
 * Wraps QCommandLineParser for one admin command. The constructor registers -h/--help, the plain
 * flags and the options that take a value. parse turns the parser's failures into one-line
 * messages in the tool's own wording and remembers the unknown word. Two static helpers pull
 * multi-word options out of the argument list and check argv for valid UTF-8 before it becomes
 * text.
 */
#include "admin/CommandLine.h"

#include <QStringDecoder>

namespace vendara {

CommandLine::CommandLine(const QStringList &flags, const QList<ValueOption> &valueOptions)
    : m_help({QStringLiteral("h"), QStringLiteral("help")}, QString())
    , m_valueOptions(valueOptions) {
    m_parser.addOption(m_help);
    for (const QString &flag : flags) {
        m_parser.addOption(QCommandLineOption(flag));
    }
    for (const ValueOption &option : valueOptions) {
        m_parser.addOption(QCommandLineOption(option.name, QString(), option.valueName));
    }
}

bool CommandLine::parse(const QStringList &args) {
    // The parser would read the word after an option as its value even when it is another
    // option; only a last word lacks one.
    if (!args.isEmpty()) {
        for (const ValueOption &option : m_valueOptions) {
            if (args.last() == QLatin1String("--") + option.name) {
                // The parser is reset with no words, so after this error isSet, value and
                // positional all read empty.
                m_parser.parse({QStringLiteral("vendara-admin")});
                m_error = option.missing;
                return false;
            }
        }
    }
    if (m_parser.parse(QStringList{QStringLiteral("vendara-admin")} + args)) {
        return true;
    }
    const QStringList unknown = m_parser.unknownOptionNames();
    if (unknown.isEmpty()) {
        m_error = m_parser.errorText();
        return false;
    }
    // Name the word as it was typed.
    for (const QString &arg : args) {
        // Typed words can carry "=value" and one or two dashes, while the parser reports bare
        // names: "--colour=red" gives "--colour", which is matched as "colour".
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (name.startsWith(QLatin1Char('-')) &&
            unknown.contains(name.mid(name.startsWith(QLatin1String("--")) ? 2 : 1))) {
            m_unknownWord = arg;
            m_error = QStringLiteral("unexpected \"%1\"").arg(arg);
            return false;
        }
    }
    m_unknownWord = QLatin1Char('-') + unknown.first();
    m_error = QStringLiteral("unexpected \"%1\"").arg(m_unknownWord);
    return false;
}

std::optional<QStringList> CommandLine::takeOption(QStringList *args, const QString &name,
                                                   int count, QString *error,
                                                   const QString &missing) {
    QStringList taken;
    // Each pass removes the option and its words, so the search resumes at the same index; with
    // "--order a --order b" and count 1, taken ends as ["b"].
    for (qsizetype i = args->indexOf(name); i >= 0; i = args->indexOf(name, i)) {
        if (i + count >= args->size()) {
            args->remove(i, args->size() - i);
            *error = missing;
            return std::nullopt;
        }
        taken = args->mid(i + 1, count);
        args->remove(i, count + 1);
    }
    return taken;
}

std::optional<QString> CommandLine::checkEncoding(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        // A fresh stateless decoder for each argument keeps one argument's broken bytes from
        // affecting the next; counting starts at 1 to skip the program name.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(QByteArrayView(argv[i]));
        if (decoder.hasError()) {
            return QStringLiteral("argument %1 is not valid UTF-8 text").arg(i);
        }
    }
    return std::nullopt;
}

} // namespace vendara
