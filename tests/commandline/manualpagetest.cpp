/*
 * Checks the manual pages of both programs against the descriptions they are generated from. The
 * first parameterized test takes the generated text apart by section and looks up each described
 * item, and the second compares the built, compressed page with that text and has man format it. A
 * table at the end covers the escaping that the page checks use for their expected strings. The
 * built pages are found through ORVANTA_MANUAL_DIR, and gzip and man must be installed.
 */
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include "commandline/applicationdescription.h"
#include "commandline/manualpage.h"
#include "commandline/programdescription.h"
#include "orvanta-ftp/commandline.h"

using namespace Orvanta;
using namespace Qt::StringLiterals;

namespace {

/// The text of one section: from its ".SH" line to the next one.
QString sectionOf(const QString &page, const QString &title)
{
    const QString heading = u".SH "_s + title + u'\n';
    const qsizetype start = page.indexOf(heading);
    if (start < 0)
        return {};
    // The newline in the pattern keeps a ".SH" inside a line from ending the section.
    const qsizetype end = page.indexOf(u"\n.SH "_s, start + heading.size());
    // The extra 1 keeps the newline that closes the last line. With the heading ".SH NAME" and its
    // newline (9 characters) at 0 and the next match at 15, the length is 15 + 1 - 0 - 9 = 7. The
    // last section has no next heading and runs to the end of the page.
    return page.mid(start + heading.size(), end < 0 ? -1 : end + 1 - start - heading.size());
}

/// Runs a program; its standard output, or nothing when it did not end with status 0.
std::optional<QByteArray> outputOf(const QString &program, const QStringList &arguments,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // The exit code means something only after a normal end, so the timeout and the crash are
    // ruled out first.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

class ManualPage : public testing::TestWithParam<const ProgramDescription *>
{
};

TEST_P(ManualPage, ListsEveryOptionExitStatusAndFileOfTheTable)
{
    const ProgramDescription &program = *GetParam();
    const QString page = manualPage(program);
    EXPECT_TRUE(page.startsWith(u".TH "_s + roffEscaped(program.name.toUpper()) + u" 1 "_s));
    EXPECT_TRUE(page.contains(u"\"Orvanta "_s + projectVersion() + u'"'));
    EXPECT_EQ(sectionOf(page, u"NAME"_s),
        roffEscaped(program.name) + u" \\- "_s + roffEscaped(program.summary) + u'\n');

    const QString options = sectionOf(page, u"OPTIONS"_s);
    const QList<OptionDescription> all = allOptions(program);
    // Equal counts together with the lookups below show that no option is missing and that no
    // entry is left over.
    EXPECT_EQ(options.count(u".TP\n"_s), all.size()) << options.toStdString();
    for (const OptionDescription &option : all) {
        const QString term = u".TP\n\\fB"_s + roffEscaped(u"--"_s + option.names.first());
        EXPECT_TRUE(options.contains(term)) << term.toStdString();
        // The first character is left out of the comparison, so the page may write the opening
        // letter in another case than the table.
        EXPECT_TRUE(options.contains(roffEscaped(option.description.mid(1))))
            << option.description.toStdString();
    }
    const QString synopsis = sectionOf(page, u"SYNOPSIS"_s);
    for (const OptionDescription &option : program.options)
        EXPECT_TRUE(synopsis.contains(roffEscaped(u"--"_s + option.names.first())));

    // The three sections share one layout and are checked alike. A program without commands passes
    // too: sectionOf() gives an empty string for a missing heading, whose count of 0 matches the
    // empty list.
    const struct
    {
        QString title;
        const QList<DescribedTerm> &items;
    } lists[] = {
        {u"COMMANDS"_s, program.commands},
        {u"EXIT STATUS"_s, program.exitStatuses},
        {u"FILES"_s, program.files},
    };
    for (const auto &list : lists) {
        const QString text = sectionOf(page, list.title);
        EXPECT_EQ(text.count(u".TP\n"_s), list.items.size()) << list.title.toStdString();
        for (const DescribedTerm &item : list.items)
            EXPECT_TRUE(text.contains(roffEscaped(item.term) + u"\\fR\n"_s))
                << item.term.toStdString();
    }
    // Without these checks an empty list would pass the loop above unnoticed.
    EXPECT_FALSE(program.exitStatuses.isEmpty());
    EXPECT_FALSE(program.files.isEmpty());
    const QString examples = sectionOf(page, u"EXAMPLES"_s);
    ASSERT_FALSE(program.examples.isEmpty());
    // Each example must stand between .nf and .fi, which turn line filling off and on again, so
    // that a command line is not wrapped.
    for (const DescribedTerm &example : program.examples)
        EXPECT_TRUE(examples.contains(u".nf\n"_s + roffEscaped(example.term) + u"\n.fi\n"_s));
}

// The page installed is the one the table gives today, and man finds nothing wrong in it.
TEST_P(ManualPage, TheBuiltPageIsTheTablesPageAndFormatsCleanly)
{
    const ProgramDescription &program = *GetParam();
    const QString file
        = qEnvironmentVariable("ORVANTA_MANUAL_DIR") + u'/' + program.name + u".1.gz"_s;
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    const std::optional<QByteArray> built = outputOf(u"gzip"_s, {u"-dc"_s, file});
    ASSERT_TRUE(built);
    EXPECT_EQ(QString::fromUtf8(*built).toStdString(), manualPage(program).toStdString());

    // The check lintian makes: warnings of the formatter go to standard error.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Locale and width are fixed so that the tester's own terminal settings do not change which
    // warnings appear.
    environment.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    environment.insert(u"MANROFFSEQ"_s, QString());
    environment.insert(u"MANWIDTH"_s, u"80"_s);
    QProcess man;
    man.setProcessEnvironment(environment);
    // The -l option reads the given file instead of searching the installed pages, and -Z stops
    // before the output device's postprocessor; only the status and the warnings matter here.
    man.start(
        u"man"_s, {u"--warnings"_s, u"-E"_s, u"UTF-8"_s, u"-l"_s, u"-Tutf8"_s, u"-Z"_s, file});
    // This also fails when man cannot be started, hence the message.
    ASSERT_TRUE(man.waitForFinished(60000)) << "man (man-db) is needed";
    EXPECT_EQ(man.exitCode(), 0);
    EXPECT_EQ(man.readAllStandardError().toStdString(), std::string());
}

INSTANTIATE_TEST_SUITE_P(Programs, ManualPage,
    testing::Values(&applicationDescription(), &Tool::programDescription()), [](const auto &info) {
        // The parameter is a pointer and is told apart by address, so applicationDescription()
        // must give the same object at each call.
        return info.param == &applicationDescription() ? std::string("orvanta")
                                                       : std::string("orvantaftp");
    });

TEST(RoffEscaped, BackslashesHyphensAndLineStartsAreEscaped)
{
    // A dot or an apostrophe starts a roff request only at the beginning of a line. In the last
    // case the second line therefore gets the \& in front, while the apostrophe and the dot inside
    // the third stay as they are.
    const struct
    {
        QString text;
        QString escaped;
    } cases[] = {
        {u"plain words"_s, u"plain words"_s},
        {u"--port"_s, u"\\-\\-port"_s},
        {u"\\xNN"_s, u"\\exNN"_s},
        {u".SH not a macro"_s, u"\\&.SH not a macro"_s},
        {u"'quoted"_s, u"\\&'quoted"_s},
        {u"first\n.second\nthird 'x. y"_s, u"first\n\\&.second\nthird 'x. y"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(roffEscaped(c.text).toStdString(), c.escaped.toStdString());
}

} // namespace
