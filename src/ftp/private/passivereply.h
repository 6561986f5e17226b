#pragma once

#include <QString>
#include <QStringView>

namespace Orvanta::Private {

/// @brief Where a passive reply says the data connection should go. Only the port is used:
/// the data connection always goes to the control connection's own peer.
struct PassiveAddress
{
    QString host;
    int port = 0;
};

/// Reads a 227 reply "(h1,h2,h3,h4,p1,p2)"; throws invalidResponse with the address or the
/// port message followed by the whole reply.
PassiveAddress parsePassiveMode(QStringView reply);

/// Reads the port of a 229 reply "(|||port|)" (any delimiter in place of "|"); throws
/// invalidResponse with the port message followed by the whole reply. The host is empty.
PassiveAddress parseExtendedPassiveMode(QStringView reply);

} // namespace Orvanta::Private
