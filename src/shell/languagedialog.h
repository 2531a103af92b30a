#pragma once
// The language dialog shown beside the main window at the first start.

#include <QDialog>

class TForm8 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm8(QWidget *parent = nullptr);
    ~TForm8() override;
};

extern TForm8 *Form8;
