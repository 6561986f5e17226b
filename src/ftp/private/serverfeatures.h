#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

namespace Orvanta::Private {

/// What a server's FEAT reply offers: each feature's name (upper case) with the text after
/// it ("MLST" with "type*;size*;modify*;"), so that a command is sent only where offered.
class ServerFeatures
{
public:
    ServerFeatures() = default;
    /// Reads the lines of a 211 reply; the first and last line (the reply's own text) and
    /// lines that name nothing are not features.
    static ServerFeatures fromReply(QStringView reply);

    bool offers(QStringView name) const;
    /// The text after the feature's name, trimmed; empty where it has none or is not offered.
    QString parameters(QStringView name) const;

private:
    QHash<QString, QString> m_parametersByName;
};

} // namespace Orvanta::Private
