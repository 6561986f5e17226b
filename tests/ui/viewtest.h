#pragma once

#include <gtest/gtest.h>

#include "folders/foldertransfers.h"
#include "session/sessionmanager.h"
#include "sites/sitestore.h"
#include "support/memorysecretstore.h"
#include "transfers/transfermanager.h"
#include "ui/shell/viewenvironment.h"
#include "uitesthelpers.h"

namespace Orvanta::Testing {

/// @brief The fixture of a view test: fresh models for the view to be built over, the site
/// file in a temporary data home, secrets in memory, settings in a temporary folder and dialogs
/// that answer at once. Members of a derived fixture (the views) go before these models.
class ViewTest : public testing::Test
{
protected:
    ViewEnvironment environment()
    {
        return {m_store, m_session, m_transfers, m_dialogs, m_folderTransfers};
    }

    TemporaryDataHome m_dataHome;
    TemporarySettings m_settings;
    MemorySecretStore m_secrets;
    SiteStore m_store {m_secrets};
    TransferManager m_transfers;
    FolderTransfers m_folderTransfers {m_transfers};
    SessionManager m_session {m_transfers};
    FakeDialogProvider m_dialogs;
};

} // namespace Orvanta::Testing
