#pragma once
// The print-selection window: which cards to print and how.

#include <QDialog>
#include <QHash>

class TForm6 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm6(QWidget *parent = nullptr);
    ~TForm6() override;
    QWidget *control(const QString &name) const { return m_controls.value(name); }
    // Sets the three print options and ticks the boxes to match.
    void setPrintOptions(bool picture1, bool picture2, bool note);

    void CheckBox3Click();
    void CheckBox4Click();
    void CheckBox5Click();

private:
    QHash<QString, QWidget *> m_controls;
};

extern TForm6 *Form6;
