#pragma once

#include <chrono>
#include <memory>

#include "sftp/private/sshsettings.h"
#include "sftp/sftpclient.h"

namespace Orvanta::Private {

/// @brief Makes clients that give up on a silent server after another time than the usual
/// 60 seconds. Only tests use it, to see timeouts without waiting a minute.
class SftpClientFactory final
{
public:
    static std::shared_ptr<SFTPClient> create(
        SFTPClient::Configuration configuration, std::chrono::milliseconds timeout);
};

/// The settings of one SSH connection for @p configuration: the known-hosts files (the
/// configuration's, or ~/.ssh/known_hosts and /etc/ssh/ssh_known_hosts, then Orvanta's own),
/// ~/.ssh for the rest, and its prompter's questions.
SshSettings sshSettingsFor(const SFTPClient::Configuration &configuration,
    std::chrono::milliseconds timeout, TransferCancellation *cancellation);

} // namespace Orvanta::Private
