/*
 * Checks that the generated manual page agrees with the admin program's --help. The top-level help
 * is parsed into command names and summaries. The page is split into its .SS sections, keyed by
 * command name. Each summary must appear in its section, with no section left over. Each option in
 * a command's own help must appear in that section, and the page must name --help, --version and
 * the build's version. Both sides are compared as plain text once roff fonts, escapes and request
 * names are stripped.
 */
#include "AdminRun.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

// The manual page the build made from kivaro-admin's command table says what its --help says.
namespace {
// The page as a reader sees its words: fonts, escapes and requests left out.
QString plainText(QString roff)
{
    // Font changes are removed and \- and \e become plain characters, so "\fB\-\-keep\fR" reads as
    // "--keep".
    static const QRegularExpression fonts(QStringLiteral("\\\\f[BIRP]"));
    roff.remove(fonts)
        .remove(QStringLiteral("\\&"))
        .replace(QStringLiteral("\\-"), QStringLiteral("-"))
        .replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    // Drops only the request name at the start of a line, such as ".SS " or ".TP", and keeps the
    // text after it. simplified() then folds line breaks, so a summary wrapped across lines still
    // matches.
    static const QRegularExpression requests(QStringLiteral("^\\.[A-Z]+ ?"),
                                             QRegularExpression::MultilineOption);
    return roff.remove(requests).simplified();
}

QString generatedPage()
{
    QFile file(QStringLiteral(KIVARO_ADMIN_MANPAGE));
    // A missing page stops the whole test run at once.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

// Each command's part of the page, by its name: from its heading to the next heading.
QMap<QString, QString> commandParts(const QString& page)
{
    // Both .SH and .SS headings are collected so that a command's part ends at whichever heading
    // comes next. Only .SS headings whose plain text starts with a quoted name of one or two
    // lower-case words become parts; e.g. "dues pay MEMBER_ID gives the key "dues pay".
    static const QRegularExpression heading(QStringLiteral("^\\.S[HS] (.*)$"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression name(QStringLiteral("^\"([a-z-]+(?: [a-z-]+)?)[ \"]"));
    QMap<QString, QString> parts;
    QList<QRegularExpressionMatch> headings;
    for (QRegularExpressionMatchIterator it = heading.globalMatch(page); it.hasNext();)
        headings << it.next();
    for (qsizetype i = 0; i < headings.size(); ++i) {
        const QRegularExpressionMatch command = name.match(plainText(headings.at(i).captured(1)));
        if (!headings.at(i).captured(0).startsWith(QLatin1String(".SS")) || !command.hasMatch())
            continue;
        // The last heading's part runs to the end of the page.
        const qsizetype end =
            i + 1 < headings.size() ? headings.at(i + 1).capturedStart() : page.size();
        parts.insert(command.captured(1), page.mid(headings.at(i).capturedStart(),
                                                   end - headings.at(i).capturedStart()));
    }
    return parts;
}

// "  dues pay MEMBER_ID YEAR AMOUNT  Record a member's ..." -> {"dues pay", "Record a ..."}.
QList<std::pair<QString, QString>> overviewCommands()
{
    // Argument words must begin with a capital letter, which is how a second lower-case word
    // ("pay") is told apart from the first argument; at least two spaces separate them from the
    // summary.
    static const QRegularExpression line(
        QStringLiteral("^  ([a-z-]+(?: [a-z-]+)?)(?: [A-Z][A-Za-z_.]*)*\\s{2,}(\\S.*)$"),
        QRegularExpression::MultilineOption);
    QList<std::pair<QString, QString>> commands;
    const AdminRun help = runAdminWith({QStringLiteral("--help")});
    for (QRegularExpressionMatchIterator it = line.globalMatch(help.out); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        commands.append({match.captured(1), match.captured(2)});
    }
    return commands;
}

// "  --keep N   How many..." -> "--keep N".
QStringList optionsIn(const QString& help)
{
    // An option with a value keeps its upper-case value name; one without gives the bare option.
    static const QRegularExpression line(QStringLiteral("^  (--[a-z-]+(?: [A-Z_]+)?)\\s"),
                                         QRegularExpression::MultilineOption);
    QStringList options;
    for (QRegularExpressionMatchIterator it = line.globalMatch(help); it.hasNext();)
        options << it.next().captured(1);
    return options;
}
} // namespace

class AdminManPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsEveryCommandOfTheOverview();
    void tellsEveryCommandsOptions();
    void namesTheGlobalOptions();
};

void AdminManPageTest::listsEveryCommandOfTheOverview()
{
    const QList<std::pair<QString, QString>> overview = overviewCommands();
    // Guards against a pattern that matches nothing, which would let the loop below pass with no
    // checks.
    QVERIFY(overview.size() > 10);
    const QMap<QString, QString> parts = commandParts(generatedPage());
    QStringList listed;
    for (const auto& [name, summary] : overview) {
        listed << name;
        QVERIFY2(parts.contains(name), qPrintable(name));
        QVERIFY2(plainText(parts.value(name)).contains(summary),
                 qPrintable(name + QStringLiteral(": ") + summary));
    }
    // The sorted lists must be equal, so the page may have no section for an unlisted command, and
    // an overview line given twice also fails.
    QStringList documented = parts.keys();
    documented.sort();
    listed.sort();
    QCOMPARE(documented, listed);
}

void AdminManPageTest::tellsEveryCommandsOptions()
{
    const QMap<QString, QString> parts = commandParts(generatedPage());
    for (const auto& [name, summary] : overviewCommands()) {
        const AdminRun help =
            runAdminWith(name.split(QLatin1Char(' ')) << QStringLiteral("--help"));
        QCOMPARE(help.code, 0);
        const QString part = plainText(parts.value(name));
        // --help is left out here; namesTheGlobalOptions requires it once for the whole page.
        for (const QString& option : optionsIn(help.out))
            if (option != QLatin1String("--help"))
                QVERIFY2(part.contains(option), qPrintable(name + QStringLiteral(": ") + option));
    }
}

void AdminManPageTest::namesTheGlobalOptions()
{
    const QString page = plainText(generatedPage());
    for (const char* option : {"--help", "--version"})
        QVERIFY2(page.contains(QLatin1String(option)), option);
    // The version macro is joined to the literal before it at compile time, so the page must carry
    // this build's version.
    QVERIFY(page.contains(QStringLiteral("Kivaro " KIVARO_VERSION)));
}

QTEST_GUILESS_MAIN(AdminManPageTest)
#include "tst_admin_manpage.moc"
