/*
 * Derives the texts shown for an edited file, its name and its state in words, from the fields of
 * EditedFile on each call.
 */
#include "editing/editedfile.h"

namespace Orvanta {

QString EditedFile::name() const
{
    return remotePath.section(u'/', -1);
}

QString EditedFile::statusText() const
{
    switch (state) {
    case State::downloading:
        return tr("Downloading…");
    case State::editing:
        return tr("Up to date");
    case State::changed:
        return tr("Changed; uploading soon");
    case State::uploading:
        return tr("Uploading changes…");
    case State::conflict:
        return tr("Changed on the server too; waiting for your answer");
    case State::keptServerFile:
        return tr("Changes kept in the local copy only");
    case State::failed:
        return tr("Failed: %1").arg(error);
    }
    // Reached only by a value outside the enum, as each enumerator returns above.
    return {};
}

} // namespace Orvanta
