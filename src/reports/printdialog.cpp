#include "reports/printdialog.h"
#include "reports/reportstate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm6 *Form6 = nullptr;

namespace {
template <class T> T *place(QHash<QString, QWidget *> &controls, T *w, const char *name, const QRect &r)
{
    w->setObjectName(QLatin1String(name));
    w->setGeometry(r);
    controls.insert(QLatin1String(name), w);
    return w;
}
} // namespace

TForm6::TForm6(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Impression"));
    resize(420, 230);
    Form6 = this;
    place(m_controls, new QLabel(QStringLiteral("Référence"), this), "Label1", QRect(16, 16, 200, 16));
    place(m_controls, new QLineEdit(this), "Edit_1", QRect(16, 34, 180, 21));
    place(m_controls, new QLabel(QStringLiteral("Jusqu'à"), this), "Label2", QRect(216, 16, 190, 16));
    place(m_controls, new QComboBox(this), "ComboBox_1", QRect(216, 34, 180, 21));
    place(m_controls, new QLabel(QString(), this), "Label3", QRect(16, 64, 380, 16));
    auto *c3 = place(m_controls, new QCheckBox(QStringLiteral("Imprimer photo 1"), this), "CheckBox3", QRect(16, 90, 180, 20));
    auto *c4 = place(m_controls, new QCheckBox(QStringLiteral("Imprimer photo 2"), this), "CheckBox4", QRect(16, 112, 180, 20));
    auto *c5 = place(m_controls, new QCheckBox(QStringLiteral("Imprimer note"), this), "CheckBox5", QRect(16, 134, 180, 20));
    place(m_controls, new QPushButton(QStringLiteral("Aperçu"), this), "BitBtn_1", QRect(16, 180, 120, 28));
    place(m_controls, new QPushButton(QStringLiteral("Imprimer"), this), "BitBtn_2", QRect(146, 180, 120, 28));
    place(m_controls, new QPushButton(QStringLiteral("Html"), this), "BitBtn_3", QRect(276, 180, 120, 28));
    connect(c3, &QCheckBox::clicked, this, &TForm6::CheckBox3Click);
    connect(c4, &QCheckBox::clicked, this, &TForm6::CheckBox4Click);
    connect(c5, &QCheckBox::clicked, this, &TForm6::CheckBox5Click);
}

TForm6::~TForm6()
{
    if (Form6 == this)
        Form6 = nullptr;
}

void TForm6::setPrintOptions(bool picture1, bool picture2, bool note)
{
    reports::PrintOption1 = picture1;
    reports::PrintOption2 = picture2;
    reports::PrintOption3 = note;
    qobject_cast<QCheckBox *>(control(QStringLiteral("CheckBox3")))->setChecked(picture1);
    qobject_cast<QCheckBox *>(control(QStringLiteral("CheckBox4")))->setChecked(picture2);
    qobject_cast<QCheckBox *>(control(QStringLiteral("CheckBox5")))->setChecked(note);
}

void TForm6::CheckBox3Click()
{
    reports::PrintOption1 = qobject_cast<QCheckBox *>(control(QStringLiteral("CheckBox3")))->isChecked();
}

void TForm6::CheckBox4Click()
{
    reports::PrintOption2 = qobject_cast<QCheckBox *>(control(QStringLiteral("CheckBox4")))->isChecked();
}

void TForm6::CheckBox5Click()
{
    reports::PrintOption3 = qobject_cast<QCheckBox *>(control(QStringLiteral("CheckBox5")))->isChecked();
}
