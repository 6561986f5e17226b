/*
 * Runs a folder synchronisation as a dialog of three stacked pages: choosing the folders, waiting
 * for the comparison, and previewing its plan. compare() freezes the choices in m_compared and
 * starts the comparison; from then on the comparison's state signal picks the page through
 * followComparison(). The preview model holds the plan and the user's ticks, and synchronize()
 * turns them into one request for the folder transfers. Everything after the comparison reads
 * m_compared rather than the input fields, so the preview, the request and the remembered pair all
 * speak of the same folders.
 */
#include "ui/sync/syncdialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "folders/foldertransfers.h"
#include "folders/localfolders.h"
#include "session/sessionmanager.h"
#include "sites/sitestore.h"
#include "sync/synccomparison.h"
#include "sync/syncpreviewmodel.h"
#include "transfers/transfermanager.h"
#include "ui/shell/dialogprovider.h"

namespace Orvanta {

namespace {

// The values double as indexes into m_pages, so the pages must be inserted in this order.
enum Page { setupPage, walkingPage, previewPage };

// Plain text keeps a path or server message that contains markup characters from being rendered as
// rich text.
QLabel *plainLabel(QWidget *parent, const QString &text = {})
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Takes the last part that is not empty, so "/srv/www/" gives "www"; the root "/" has no such part
// and is shown as "/".
QString remoteName(const QString &remoteFolder)
{
    const QString name = remoteFolder.section(u'/', -1, -1, QString::SectionSkipEmpty);
    return name.isEmpty() ? QStringLiteral("/") : name;
}

} // namespace

// The dialog is attached to the parent's top-level window, which is what its window modality
// blocks. open() returns at once, so a given pair starts comparing while the dialog is already on
// screen. Callers that keep the returned pointer must allow for the dialog deleting itself.
SyncDialog *SyncDialog::openFor(const ViewEnvironment &environment, const QString &remoteFolder,
    QWidget *parent, const std::optional<FolderPair> &pair)
{
    auto *dialog = new SyncDialog(environment, remoteFolder, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    if (pair)
        dialog->comparePair(*pair);
    return dialog;
}

SyncDialog::SyncDialog(
    const ViewEnvironment &environment, const QString &remoteFolder, QWidget *parent)
    : QDialog(parent)
    , m_environment(environment)
    , m_remoteFolder(remoteFolder)
    , m_comparison(new SyncComparison(this))
    , m_preview(new SyncPreviewModel(this))
{
    setObjectName(QStringLiteral("SyncDialog"));
    setWindowTitle(tr("Synchronize “%1”").arg(remoteName(remoteFolder)));
    setWindowModality(Qt::WindowModal);
    m_pages = new QStackedWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    // The three pages are built before the signals below are connected, because the slots use the
    // labels, the tree and the buttons these calls create.
    setupSetupPage();
    setupWalkingPage();
    setupPreviewPage();
    connect(m_comparison, &SyncComparison::stateChanged, this, &SyncDialog::followComparison);
    connect(m_comparison, &SyncComparison::progressTextChanged, this,
        [this] { m_progress->setText(m_comparison->progressText()); });
    connect(m_preview, &SyncPreviewModel::selectionChanged, this, &SyncDialog::updatePreviewTexts);
    resize(620, 520);
}

void SyncDialog::setupSetupPage()
{
    auto *page = new QWidget(m_pages);
    auto *column = new QVBoxLayout(page);
    column->addWidget(plainLabel(page, tr("Server folder: %1").arg(m_remoteFolder)));
    auto *localLine = new QHBoxLayout;
    auto *localLabel = plainLabel(page, tr("Folder on this computer:"));
    localLabel->setWordWrap(false);
    m_localField = new QLineEdit(page);
    m_localField->setObjectName(QStringLiteral("localFolder"));
    m_localField->setAccessibleName(tr("Folder on this computer"));
    localLabel->setBuddy(m_localField);
    auto *choose = new QPushButton(tr("Choose…"), page);
    choose->setAutoDefault(false);
    localLine->addWidget(localLabel);
    localLine->addWidget(m_localField, 1);
    localLine->addWidget(choose);
    column->addLayout(localLine);
    m_upload = new QRadioButton(
        tr("Upload: make the server folder like the folder on this computer"), page);
    m_download = new QRadioButton(
        tr("Download: make the folder on this computer like the server folder"), page);
    m_upload->setChecked(true);
    column->addWidget(m_upload);
    column->addWidget(m_download);
    m_contents = new QCheckBox(
        tr("Compare the contents of files of the same size (the server computes their hashes; "
           "nothing is downloaded)"),
        page);
    m_contents->setObjectName(QStringLiteral("compareContents"));
    column->addWidget(m_contents);
    m_error = plainLabel(page);
    m_error->setObjectName(QStringLiteral("syncError"));
    m_error->setForegroundRole(QPalette::BrightText);
    m_error->setVisible(false);
    column->addWidget(m_error);
    column->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(tr("Cancel"), page);
    close->setAutoDefault(false);
    m_compare = new QPushButton(tr("Compare"), page);
    m_compare->setDefault(true);
    buttons->addWidget(close);
    buttons->addWidget(m_compare);
    column->addLayout(buttons);
    m_pages->insertWidget(setupPage, page);

    connect(choose, &QPushButton::clicked, this, &SyncDialog::chooseLocalFolder);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_compare, &QPushButton::clicked, this, &SyncDialog::compare);
    // Spaces alone count as no folder, the same test compare() makes. The direct call below sets
    // the first state, since the field starts empty without having sent textChanged.
    const auto updateCompare
        = [this] { m_compare->setEnabled(!m_localField->text().trimmed().isEmpty()); };
    connect(m_localField, &QLineEdit::textChanged, this, updateCompare);
    updateCompare();
}

void SyncDialog::setupWalkingPage()
{
    auto *page = new QWidget(m_pages);
    auto *column = new QVBoxLayout(page);
    column->addStretch();
    m_progress = plainLabel(page);
    m_progress->setObjectName(QStringLiteral("syncProgress"));
    column->addWidget(m_progress);
    auto *bar = new QProgressBar(page);
    // An empty range makes the bar a busy indicator; the progress itself is told as text by the
    // label above it.
    bar->setRange(0, 0);
    bar->setAccessibleName(tr("Comparing the folders"));
    column->addWidget(bar);
    column->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Stop Comparing"), page);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    m_pages->insertWidget(walkingPage, page);
    // The button only asks the comparison to stop. The page changes when the comparison reports
    // its new state to followComparison().
    connect(cancel, &QPushButton::clicked, m_comparison, &SyncComparison::cancel);
}

void SyncDialog::setupPreviewPage()
{
    auto *page = new QWidget(m_pages);
    auto *column = new QVBoxLayout(page);
    m_previewTitle = plainLabel(page);
    column->addWidget(m_previewTitle);
    m_tree = new QTreeView(page);
    m_tree->setObjectName(QStringLiteral("syncPreview"));
    m_tree->setAccessibleName(tr("What the synchronisation does"));
    m_tree->setModel(m_preview);
    m_tree->setUniformRowHeights(true);
    m_tree->header()->setStretchLastSection(true);
    column->addWidget(m_tree, 1);
    m_deleteOption = new QCheckBox(page);
    m_deleteOption->setObjectName(QStringLiteral("deleteOnlyOnDestination"));
    column->addWidget(m_deleteOption);
    m_note = plainLabel(page);
    m_note->setObjectName(QStringLiteral("syncNote"));
    m_note->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_note);
    m_summary = plainLabel(page);
    m_summary->setObjectName(QStringLiteral("syncSummary"));
    column->addWidget(m_summary);
    auto *buttons = new QHBoxLayout;
    m_forget = new QPushButton(tr("Forget This Pair"), page);
    m_forget->setAutoDefault(false);
    buttons->addWidget(m_forget);
    buttons->addStretch();
    auto *back = new QPushButton(tr("Back"), page);
    back->setAutoDefault(false);
    auto *close = new QPushButton(tr("Cancel"), page);
    close->setAutoDefault(false);
    m_synchronize = new QPushButton(tr("Synchronize"), page);
    m_synchronize->setDefault(true);
    buttons->addWidget(back);
    buttons->addWidget(close);
    buttons->addWidget(m_synchronize);
    column->addLayout(buttons);
    m_pages->insertWidget(previewPage, page);

    // The model learns of the option through this signal alone, also when showPreview() unticks
    // the box.
    connect(m_deleteOption, &QCheckBox::toggled, m_preview,
        &SyncPreviewModel::setDeleteOnlyOnDestination);
    connect(m_forget, &QPushButton::clicked, this, &SyncDialog::forgetPair);
    // Going back changes the page and nothing else: the plan, the ticks and m_compared stay until
    // the next comparison.
    connect(back, &QPushButton::clicked, this, [this] { m_pages->setCurrentIndex(setupPage); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_synchronize, &QPushButton::clicked, this, &SyncDialog::synchronize);
}

void SyncDialog::chooseLocalFolder()
{
    // The answer may arrive after the dialog has closed and deleted itself, so the callback holds
    // a guarded pointer instead of a bare one.
    QPointer<SyncDialog> self(this);
    m_environment.dialogs.chooseFolder(
        this, tr("Folder to Synchronize"), [self](std::optional<QString> folder) {
            // No folder means that none was chosen, and the text already in the field stays.
            if (self && folder)
                self->m_localField->setText(*folder);
        });
}

// Makes the typed path absolute and tidy, so that one folder is stored in one spelling:
// "/home/a/../b/" becomes "/home/b". A relative path is resolved against the working directory of
// the program. The remote path is taken as the dialog received it.
FolderPair SyncDialog::chosenPair() const
{
    const QString local = QDir::cleanPath(QDir(m_localField->text().trimmed()).absolutePath());
    return {m_remoteFolder, local,
        m_download->isChecked() ? FolderPair::Direction::download : FolderPair::Direction::upload};
}

// The field and the direction must be set first, because compare() reads the pair back from the
// widgets. Checking one radio button unchecks the other, as both share the setup page as parent.
void SyncDialog::comparePair(const FolderPair &pair)
{
    m_localField->setText(pair.localPath);
    (pair.direction == FolderPair::Direction::download ? m_download : m_upload)->setChecked(true);
    compare();
}

void SyncDialog::compare()
{
    // The Compare button is disabled in this case, but comparePair() and outside callers get here
    // without it.
    if (m_localField->text().trimmed().isEmpty())
        return;
    // Taken once per comparison, so edits made in the fields after "Back" do not touch the pair
    // that the current plan belongs to.
    m_compared = chosenPair();
    m_error->setVisible(false);
    // The page is switched before start(), so that a state reported while start() still runs, such
    // as an early failure, has the last word on which page is shown.
    m_pages->setCurrentIndex(walkingPage);
    m_comparison->start(m_environment.transferManager.client(), m_compared.localPath,
        m_compared.remotePath,
        m_compared.direction == FolderPair::Direction::upload ? SyncDirection::upload
                                                              : SyncDirection::download,
        m_contents->isChecked());
}

// Maps each state of the comparison to a page. A failure returns to the setup page with its
// message, while idle and cancelled return there without setting one; the folder and the direction
// are still filled in, ready for another try.
void SyncDialog::followComparison()
{
    switch (m_comparison->state()) {
    case SyncComparison::State::walking:
        m_pages->setCurrentIndex(walkingPage);
        return;
    case SyncComparison::State::ready:
        showPreview();
        return;
    case SyncComparison::State::failed:
        m_error->setText(m_comparison->error());
        m_error->setVisible(true);
        m_pages->setCurrentIndex(setupPage);
        return;
    case SyncComparison::State::idle:
    case SyncComparison::State::cancelled:
        m_pages->setCurrentIndex(setupPage);
        return;
    }
}

// Fills the preview page from the finished plan and shows it last, when its texts and buttons
// already fit the new plan.
void SyncDialog::showPreview()
{
    const bool upload = m_compared.direction == FolderPair::Direction::upload;
    // Deleting has to be chosen anew for each comparison. If the box was still ticked from an
    // earlier preview, unticking it also resets the option in the model.
    m_deleteOption->setChecked(false);
    m_preview->setPlan(m_comparison->plan());
    m_deleteOption->setText(upload ? tr("Delete what is only on the server")
                                   : tr("Delete what is only on this computer"));
    m_previewTitle->setText(upload ? tr("Upload from %1 to the server folder %2")
                                         .arg(m_compared.localPath, m_compared.remotePath)
                                   : tr("Download from the server folder %1 to %2")
                                         .arg(m_compared.remotePath, m_compared.localPath));
    m_note->setText(m_comparison->plan().comparisonNote());
    // A group's title runs across both columns; groups open, the unchanged files are only
    // counted.
    for (int row = 0; row < m_preview->rowCount(); ++row)
        m_tree->setFirstColumnSpanned(row, QModelIndex(), true);
    m_tree->expandAll();
    m_tree->resizeColumnToContents(0);
    // Paths are what the user reads first: they get most of the width.
    m_tree->setColumnWidth(0, std::max(m_tree->columnWidth(0), width() * 3 / 5));
    const std::optional<Site> site = savedSite();
    // Forgetting is offered only if the connection belongs to a saved site that already remembers
    // a pair for these folders.
    m_forget->setVisible(site
        && std::any_of(site->folderPairs.cbegin(), site->folderPairs.cend(),
            [this](const FolderPair &pair) { return pair.joinsSameFolders(m_compared); }));
    // Called directly so that the summary and the button match the new plan whether or not the
    // model reported a changed selection.
    updatePreviewTexts();
    m_pages->setCurrentIndex(previewPage);
    m_tree->setFocus();
}

void SyncDialog::updatePreviewTexts()
{
    m_summary->setText(m_preview->summary());
    m_synchronize->setEnabled(m_preview->hasWork());
}

// Hands the work over and closes; the transfers run outside the dialog. The order matters: the
// request is built from the model and the pair is stored before accept(), which ends the life of a
// dialog that deletes itself on close.
void SyncDialog::synchronize()
{
    // The method is public, so the disabled button is not enough: a call from another page, or
    // with nothing to do, must not start a batch.
    if (m_pages->currentIndex() != previewPage || !m_preview->hasWork())
        return;
    // The preview holds for the server it was compared on, never for another connection.
    if (!m_comparison->wasStartedWith(m_environment.transferManager.client())) {
        // The message appears on the setup page, where the Compare button is at hand, and
        // compare() hides it again.
        m_error->setText(tr("The connection changed after the comparison; compare again."));
        m_error->setVisible(true);
        m_pages->setCurrentIndex(setupPage);
        return;
    }
    // The paths come from the compared pair, not from the field, which may have been edited since.
    const SynchronizationRequest request
        = m_preview->request(m_compared.localPath, m_compared.remotePath);
    const std::optional<Site> &site = m_environment.session.currentSite();
    // Without a current site the batch carries an empty site name.
    m_environment.folderTransfers.synchronize(request,
        tr("Synchronize %1").arg(remoteName(m_compared.remotePath)), site ? site->name : QString());
    rememberPair();
    accept();
}

// Looks the connected site up by id and returns the store's entry instead of the session's, so
// that changes are made on top of what is saved now. The result is a copy: the callers must pass
// it back to the store to keep a change.
std::optional<Site> SyncDialog::savedSite() const
{
    const std::optional<Site> &current = m_environment.session.currentSite();
    if (!current)
        return std::nullopt;
    for (const Site &site : m_environment.siteStore.sites())
        if (site.id == current->id)
            return site;
    return std::nullopt;
}

// Puts the compared pair, with its direction, at the front of the site's list. A server that is
// not saved has nowhere to keep it, so nothing happens.
void SyncDialog::rememberPair()
{
    std::optional<Site> site = savedSite();
    if (!site)
        return;
    site->folderPairs = withFolderPairFirst(site->folderPairs, m_compared);
    m_environment.siteStore.updateKeepingPassword(*site);
}

// Changes only what the site remembers; the preview stays open and usable. Synchronizing
// afterwards stores the pair again through rememberPair().
void SyncDialog::forgetPair()
{
    std::optional<Site> site = savedSite();
    if (!site)
        return;
    site->folderPairs = withoutFolderPair(site->folderPairs, m_compared);
    m_environment.siteStore.updateKeepingPassword(*site);
    m_forget->setVisible(false);
}

} // namespace Orvanta
