// The tooltips of the card's field lines.

#include "card/fieldtooltips.h"
#include "bases/datamodule.h"
#include "bases/fields.h"
#include "shell/mainwindow.h"
#include "shell/shellstate.h"
#include "shell/widgets.h"

#include <QEvent>

namespace card {

namespace {

// The length past which a line shows its whole value. The picture and
// file lines are as wide as the others but hold paths.
int wholeValueLength(const QString &field)
{
    if (field == QLatin1String("Picture1"))
        return 100;
    if (field == QLatin1String("Picture2") || field == QLatin1String("Schema2"))
        return 38;
    return 52;
}

// Runs the tooltip of a line on every pointer move over it.
class LineEvents : public QObject
{
public:
    LineEvents(TForm1 &form, const QString &field)
        : QObject(&form), m_form(form), m_field(field) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter)
            m_form.SetFieldTooltip(m_field);
        return QObject::eventFilter(watched, event);
    }

private:
    TForm1 &m_form;
    QString m_field;
};

} // namespace

QString fieldTooltip(const QString &field, const QString &value, bool french)
{
    if (field == QLatin1String("Quantity"))
        return QString();
    if (value.size() > wholeValueLength(field))
        return value;
    if (field == QLatin1String("Picture1"))
        return french ? QStringLiteral("Cliquez sur la flêche 1 pour voir la première photo")
                      : QStringLiteral("Click on arrow 1 to see the first picture");
    if (field == QLatin1String("Picture2"))
        return french ? QStringLiteral("Cliquez sur la flêche 2 pour voir la seconde photo")
                      : QStringLiteral("Click on arrow 2 to see the second picture");
    return QString();
}

void wireFieldTooltips(TForm1 &form)
{
    for (const fields::Slot &s : fields::SlotOrder) {
        if (s.number == fields::SlotCount) // the Note, shown in a memo
            continue;
        QWidget *line = form.control(QLatin1String(s.cardValue));
        line->setMouseTracking(true);
        line->installEventFilter(new LineEvents(form, QLatin1String(s.field)));
    }
}

} // namespace card

void TForm1::SetFieldTooltip(const QString &field)
{
    const bool has = DM->Query2.isActive() && DM->Query2.currentRow() >= 0;
    setFieldTooltip(field, has ? DM->Query2.currentRecord().text(field) : QString());
}

void TForm1::setFieldTooltip(const QString &field, const QString &value)
{
    const fields::Slot *s = fields::slotByField(field);
    if (!s || s->number == fields::SlotCount)
        return;
    ui::setPlainHint(control(QLatin1String(s->cardValue)), card::fieldTooltip(field, value, shell::french()));
}
