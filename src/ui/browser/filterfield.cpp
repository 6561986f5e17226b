/*
 * Ties the text to the model's name filter in both directions and gives Escape two steps, first
 * clearing, then finishing.
 */
#include "ui/browser/filterfield.h"

#include <QKeyEvent>

#include "session/remoteentrylistmodel.h"

namespace Orvanta {

FilterField::FilterField(RemoteEntryListModel *model, QWidget *parent)
    : QLineEdit(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("filterField"));
    setAccessibleName(tr("Filter"));
    setPlaceholderText(tr("Filter names"));
    setClearButtonEnabled(true);
    connect(this, &QLineEdit::textChanged, m_model, &RemoteEntryListModel::setNameFilter);
    connect(m_model, &RemoteEntryListModel::nameFilterChanged, this, [this] {
        // setText moves the cursor to the end, so equal text is left alone; otherwise typing in
        // the middle of a word would lose its place.
        if (text() != m_model->nameFilter())
            setText(m_model->nameFilter());
    });
}

void FilterField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (text().isEmpty())
            Q_EMIT finished();
        else
            clear();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace Orvanta
