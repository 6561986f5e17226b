/*
 * Tests the permission arithmetic and the model behind a properties view without any server. Free
 * functions turn octal text into a mode and back, and PermissionChange carries the difference
 * between two modes over to a third. The model tests build on these: they drive one entry's mode
 * through single bits and typed text, then check that apply ends at once when there is nothing
 * valid to send. The session used here is never connected.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "properties/permissionmode.h"
#include "properties/propertiesmodel.h"
#include "session/sessionmanager.h"
#include "support/qtprinters.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Qt::StringLiterals;

namespace {

TEST(PermissionMode, OctalTextBothWays)
{
    // One to four octal digits are read, with or without a leading zero. Five digits, the digit 8,
    // a sign, a leading space and digits from another script all give no mode, as does empty text.
    const struct
    {
        QString text;
        std::optional<int> mode;
    } cases[] = {{u"755"_s, 0755}, {u"0644"_s, 0644}, {u"4755"_s, 04755}, {u"7"_s, 07},
        {u"7777"_s, 07777}, {u""_s, std::nullopt}, {u"77777"_s, std::nullopt},
        {u"648"_s, std::nullopt}, {u"+755"_s, std::nullopt}, {u" 755"_s, std::nullopt},
        {u"٧٥٥"_s, std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(modeFromOctalText(c.text), c.mode) << c.text.toStdString();
    EXPECT_EQ(octalModeText(0644), u"644"_s);
    // Padded to three digits; a fourth appears only when a special bit is set, as in 2775 below.
    EXPECT_EQ(octalModeText(07), u"007"_s);
    EXPECT_EQ(octalModeText(02775), u"2775"_s);
}

TEST(PermissionMode, AChangeKeepsTheBitsItDidNotTouch)
{
    // Going from 0755 to 0775 sets 020 and clears nothing, so 0644 becomes 0664, and 04700 becomes
    // 04720 with its setuid bit kept.
    const PermissionChange groupWrite = PermissionChange::between(0755, 0775);
    EXPECT_EQ(groupWrite.appliedTo(0644), 0664);
    EXPECT_EQ(groupWrite.appliedTo(04700), 04720);
    // Going from 0755 to 0750 clears 005. Applied to 0666, the last digit 6 loses 4 and has no 1
    // to lose, which leaves 2.
    const PermissionChange noOthers = PermissionChange::between(0755, 0750);
    EXPECT_EQ(noOthers.appliedTo(0666), 0662) << "others lose read and execute, not write";
    // From an unknown mode only the bits set are carried; none is cleared.
    const PermissionChange fromUnknown = PermissionChange::between(std::nullopt, 0500);
    EXPECT_EQ(fromUnknown.appliedTo(0044), 0544);
    EXPECT_TRUE(PermissionChange::between(0644, 0644).isEmpty());
}

class PropertiesModelTest : public testing::Test
{
protected:
    // Builds a model for the folder /pub/site. The model belongs to m_parent, so tests never
    // delete it; an empty mode stands for a server that listed none.
    PropertiesModel *modelOf(std::optional<int> mode, bool link = false)
    {
        RemoteEntry entry {u"site"_s, RemoteEntry::Kind::directory};
        entry.permissions = mode;
        entry.isSymbolicLink = link;
        return new PropertiesModel(m_session, m_transfers, entry, u"/pub"_s, &m_parent);
    }

    // The order matters: members are destroyed in reverse, so m_parent deletes the models first,
    // while the session and the transfers they were given still exist.
    TransferManager m_transfers;
    SessionManager m_session {m_transfers};
    QObject m_parent;
};

// The boxes and the octal text follow each other; typed text stays as typed.
TEST_F(PropertiesModelTest, BitsAndOctalTextStayInStep)
{
    PropertiesModel *model = modelOf(0755);
    EXPECT_EQ(model->path(), u"/pub/site"_s);
    EXPECT_EQ(model->octalText(), u"755"_s);
    EXPECT_FALSE(model->isChanged());
    QSignalSpy modeChanges(model, &PropertiesModel::modeChanged);
    model->setBit(PermissionClass::group, PermissionAccess::write, true);
    EXPECT_EQ(model->mode(), 0775);
    EXPECT_EQ(model->octalText(), u"775"_s);
    EXPECT_TRUE(model->isChanged());
    model->setBit(PermissionClass::group, PermissionAccess::write, true);
    EXPECT_EQ(modeChanges.count(), 1) << "an equal write notifies nobody";

    // Typed text keeps its leading zero, although the mode alone would be written as 640.
    model->setOctalText(u"0640"_s);
    EXPECT_EQ(model->mode(), 0640);
    EXPECT_EQ(model->octalText(), u"0640"_s);
    EXPECT_TRUE(model->hasBit(PermissionClass::owner, PermissionAccess::write));
    EXPECT_FALSE(model->hasBit(PermissionClass::others, PermissionAccess::read));
    // 9 is not an octal digit. The text turns invalid while the model holds on to the last good
    // mode.
    model->setOctalText(u"69"_s);
    EXPECT_FALSE(model->octalTextIsValid());
    EXPECT_EQ(model->mode(), 0640) << "text that does not read leaves the mode";
    // Ticking a box works from the mode, 0640, and rewrites the text from the result, which also
    // replaces the invalid "69".
    model->setBit(PermissionClass::others, PermissionAccess::execute, true);
    EXPECT_EQ(model->octalText(), u"641"_s);
    EXPECT_TRUE(model->octalTextIsValid());
    // Changed means different from the listed mode, not edited at some time: back at 755 nothing
    // is left to apply.
    model->setOctalText(u"755"_s);
    EXPECT_FALSE(model->isChanged());
}

// An unknown mode starts with no bit set and empty text; the first box ticked makes a mode.
TEST_F(PropertiesModelTest, AnUnknownModeStartsEmpty)
{
    PropertiesModel *model = modelOf(std::nullopt);
    EXPECT_FALSE(model->isModeListed());
    EXPECT_EQ(model->mode(), std::nullopt);
    EXPECT_TRUE(model->octalText().isEmpty());
    EXPECT_TRUE(model->octalTextIsValid());
    EXPECT_FALSE(model->isChanged());
    model->setBit(PermissionClass::owner, PermissionAccess::read, true);
    EXPECT_EQ(model->mode(), 0400);
    EXPECT_EQ(model->octalText(), u"400"_s);
    EXPECT_TRUE(model->isChanged());
    // Clearing the text returns to the unknown mode, which here equals the starting point.
    model->setOctalText(QString());
    EXPECT_EQ(model->mode(), std::nullopt);
    EXPECT_FALSE(model->isChanged());
}

// Nothing changed, an invalid text or a link: apply sends nothing and finishes at once.
TEST_F(PropertiesModelTest, ApplySendsNothingItShouldNot)
{
    PropertiesModel *unchanged = modelOf(0755);
    PropertiesModel *invalid = modelOf(0755);
    invalid->setOctalText(u"9"_s);
    PropertiesModel *link = modelOf(0777, true);
    EXPECT_FALSE(link->canChangePermissions());
    // Would turn 0777 into 0775 on an ordinary entry, so apply is tried on a link after an
    // attempted edit.
    link->setBit(PermissionClass::others, PermissionAccess::write, false);
    for (PropertiesModel *model : {unchanged, invalid, link}) {
        QSignalSpy finished(model, &PropertiesModel::finished);
        model->apply();
        // No event loop runs in between, so the signal must come from within apply itself.
        EXPECT_EQ(finished.count(), 1);
        EXPECT_FALSE(m_session.isLoading()) << "nothing went to the session";
        EXPECT_FALSE(model->isApplying());
    }
}

// "Gone." occurs twice and moves ahead of "Refused.", which came first in the list. The count also
// chooses between "item" and "items".
TEST(GroupedFailures, MostFrequentReasonFirst)
{
    const QList<TransferBatch::LeftItem> failures
        = {{u"a"_s, u"Refused."_s}, {u"b"_s, u"Gone."_s}, {u"c"_s, u"Gone."_s}};
    EXPECT_EQ(
        groupedFailureTexts(failures), QStringList({u"2 items: Gone."_s, u"1 item: Refused."_s}));
}

} // namespace
