#pragma once
// The record card page: the current record's values under their captions,
// its picture, the buttons that choose the picture shown and open the
// record's files. It owns its controls and their handlers; what the rest of
// the window does with the record shown (the Modification page's copies, the
// full-size picture window, the main list's column buttons) it learns
// through the page's signals.

#include "card/pictures.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

class QLabel;
class QPixmap;
class QPushButton;
class TForm1;
struct CollectionRecord;
namespace ui {
class NoteEdit;
}

class CardPage : public QWidget
{
    Q_OBJECT
public:
    // The page starts empty, so that the window's pages keep their place in
    // the focus chain; build() puts the controls on it.
    explicit CardPage(TForm1 &form);
    void build();
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);

    void _FicheShow();
    void RefreshRecordView();
    // Puts the current record's values on the card.
    void showCurrentRecord();
    void ChooseShownPicture();
    // Loads the picture chosen by the picture flags onto the card.
    void showChosenPicture(const CollectionRecord &record);
    void BitBtn48Click();
    void BitBtn49Click();
    void BitBtn54Click();
    void Image1DblClick();
    // Opening the record's two pictures and its attached file.
    void OpenRecordFile(const QString &field);
    void BitBtn50Click();
    void BitBtn51Click();
    void BitBtn25Click();
    // Asks for the print dialog on the current record and the main list's
    // sort.
    void BitBtn46Click();
    // The tooltip of a field's card line from the current record, and from
    // a value already read.
    void SetFieldTooltip(const QString &field);
    void setFieldTooltip(const QString &field, const QString &value);

    // The caption label of a field slot shown on the card (1 to 23; the
    // Note's value has none here). The base's captions live on it.
    QLabel *captionLabel(int slot) const { return m_captions.at(slot - 1); }
    // The file of the picture the card shows or last tried to show (the
    // picture folder itself when the record names none).
    const QString &currentPicturePath() const { return m_currentPicturePath; }

public slots:
    // The main list's current record changed, however it came.
    void followCurrentRecord();
    // Whether the settings ask for the first picture at its own size (an
    // icon) rather than fitted to the card.
    void setPicture1AsIcon(bool asIcon) { m_picture1AsIcon = asIcon; }

signals:
    // The card shows this record: the editors that show it as well follow.
    void currentRecordShown(const CollectionRecord &record);
    // The card was brought up to date with this record: the Modification
    // page's copies of its values follow.
    void recordRefreshed(const CollectionRecord &record);
    // The field lines shown follow these captions (24, in slot order).
    void captionsShown(const QStringList &captions);
    // The full-size picture window: its picture is cleared, then either
    // given the card's picture or hidden when the file is not there; a
    // double click on the card's picture asks for the window.
    void pictureCleared();
    void pictureMissing();
    void pictureLoaded(const QPixmap &picture, const QString &path);
    void pictureWindowAsked();
    // The print dialog, for the cards from this record on in the main
    // list's sort: the record, the sort's title and the record's value of
    // the sort field.
    void printDialogAsked(double indexUn, const QString &reference, const QString &sortTitle,
                          const QString &firstValue);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *valueControl(int slot) const;
    void showPictureField(const char *field, PictureChoice choice);

    TForm1 &m_form;
    bool m_picture1AsIcon = false;
    QString m_currentPicturePath;
    QLabel *DBText25 = nullptr;
    // By slot: the caption labels and the value lines (DBMemo1 shows the Note).
    std::array<QLabel *, 23> m_captions{};
    std::array<QLabel *, 23> m_values{};
    // By slot: whether the pointer has been over the value line.
    std::array<bool, 23> m_pointerCame{};
    ui::NoteEdit *DBMemo1 = nullptr;
    QPushButton *BitBtn50 = nullptr;
    QPushButton *BitBtn51 = nullptr;
    QPushButton *BitBtn25 = nullptr;
    QLabel *Image1 = nullptr;
    QPushButton *BitBtn48 = nullptr;
    QPushButton *BitBtn49 = nullptr;
    QPushButton *BitBtn54 = nullptr;
    QPushButton *BitBtn46 = nullptr;
};
