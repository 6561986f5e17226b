#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace Orvanta::Testing {

/// @brief Changes one environment variable for as long as it lives and then gives back what
/// it was, so that a test's folder never outlives the test and the process's own folders
/// (made by the test main) hold again for the next test.
class EnvironmentOverride final
{
public:
    explicit EnvironmentOverride(const char *name)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_previous(qgetenv(name))
    { }
    EnvironmentOverride(const char *name, const QString &value)
        : EnvironmentOverride(name)
    {
        set(value);
    }
    ~EnvironmentOverride()
    {
        if (m_wasSet)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    Q_DISABLE_COPY_MOVE(EnvironmentOverride)

    void set(const QString &value) { qputenv(m_name, QFile::encodeName(value)); }

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_previous;
};

} // namespace Orvanta::Testing
