#pragma once
// The record card page: the current record's values under their captions,
// its picture, the buttons that choose the picture shown and open the
// record's files. It owns its controls and their handlers; what the rest of
// the window does with the record shown (the full-size picture window, the
// main list's column buttons) it learns through the page's signals.
//
// Object names -> members:
//   _Fiche                            -> the page itself
//   DBText25                          -> m_indexLine (the record's index)
//   Label1.., DBText1.. (by slot)     -> m_captionLabels, m_valueLines
//   DBMemo1                           -> m_note
//   BitBtn50, BitBtn51, BitBtn25      -> m_openFileButtons (Picture1, Picture2, Schema2)
//   Image1                            -> m_picture
//   BitBtn48, BitBtn49, BitBtn54      -> m_showPicture1, m_showPicture2, m_showSchema
//   BitBtn46                          -> m_print

#include "shell/pagekit/framepage.h"
#include "card/pictures.h"
#include "card/ui/slotinputs.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>

class BaseSession;
class PageFrame;
class QLabel;
class QPixmap;
class QPushButton;
struct CollectionRecord;
namespace ui {
class NoteEdit;
}

class CardPage : public FramePage
{
    Q_OBJECT
public:
    CardPage(BaseSession &session, PageFrame &frame, QWidget *parent = nullptr);
    // Writes the interface language's fixed texts on the page's controls.
    void retranslate(bool french);

    // The page came to the front.
    void onShown();
    // Brings the whole card up to date, its values written again.
    void RefreshRecordView();
    // Brings the card up to date, its values written only when it does not
    // show them yet.
    void bringUpToDate();
    // Puts the current record's values on the card.
    void showCurrentRecord();
    void ChooseShownPicture();
    // Loads the picture chosen by the picture flags onto the card.
    void showChosenPicture(const CollectionRecord &record);
    void onShowPicture1();
    void onShowPicture2();
    void onShowSchema();
    void onPictureDoubleClick();
    // Opening the record's two pictures and its attached file.
    void openRecordFile(const QString &field);
    void onOpenPicture1();
    void onOpenPicture2();
    void onOpenSchema();
    // Asks for the print dialog on the current record and the main list's
    // sort.
    void onPrint();
    // The tooltip of a field's card line from the current record, and from
    // a value already read.
    void setFieldTooltip(const QString &field);
    void setFieldTooltip(const QString &field, const QString &value);

    // The caption label of a field slot shown on the card (1 to 23; the
    // Note's value has none here). The base's captions live on it.
    QLabel *captionLabel(int slot) const { return m_captionLabels.at(slot - 1); }
    // The file of the picture the card shows or last tried to show (the
    // picture folder itself when the record names none).
    const QString &currentPicturePath() const { return m_currentPicturePath; }

public slots:
    // The main list's current record changed, however it came.
    void followCurrentRecord();
    // The user chose a record in the main list (the picture is chosen anew)
    // or stepped to one: the card has followed the list's values already,
    // the picture and the file buttons follow now.
    void onRecordChosen();
    void onRecordStepped();
    // Whether the settings ask for the first picture at its own size (an
    // icon) rather than fitted to the card.
    void setPicture1AsIcon(bool asIcon) { m_picture1AsIcon = asIcon; }

signals:
    // The card's lines were written with this record.
    void currentRecordShown(const CollectionRecord &record);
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
    // The card's lines: one per slot but the Note, which fills the rest.
    static constexpr int LineCount = fields::SlotCount - 1;
    // The file lines, in slot order from card::FirstFileSlot.
    enum FileLine { Picture1File, Picture2File, SchemaFile };

    void build();
    // The captions of the open base on the card's lines (the Note has none).
    void showCaptions(const QStringList &captions);
    // A base was opened: the card shows its first named file.
    void onBaseOpened();
    // Brings the card up to date with the current record, the list opened
    // when it is closed. The picture shown is chosen anew or kept; the
    // values are written, or only when the card does not show them yet.
    enum PictureRule { KeepPicture, ChoosePicture };
    enum ValuesRule { WriteValues, WriteStaleValues };
    void refresh(PictureRule picture, ValuesRule values);
    QWidget *valueControl(int slot) const;
    void showPictureField(const char *field, PictureChoice choice);

    BaseSession &m_session;
    PageFrame &m_frame;
    bool m_picture1AsIcon = false;
    // Whether the lines show the current record as the list holds it: a
    // change the card let pass leaves them out of date.
    bool m_valuesCurrent = false;
    bool m_refreshing = false;
    QString m_currentPicturePath;
    QLabel *m_indexLine = nullptr;
    // By slot: the caption labels and the value lines.
    std::array<QLabel *, LineCount> m_captionLabels{};
    std::array<QLabel *, LineCount> m_valueLines{};
    // By slot: whether the pointer has been over the value line.
    std::array<bool, LineCount> m_pointerCame{};
    ui::NoteEdit *m_note = nullptr;
    std::array<QPushButton *, card::FileSlotCount> m_openFileButtons{};
    QLabel *m_picture = nullptr;
    QPushButton *m_showPicture1 = nullptr;
    QPushButton *m_showPicture2 = nullptr;
    QPushButton *m_showSchema = nullptr;
    QPushButton *m_print = nullptr;
};
