#include "exchange/workbook.h"
#include "exchange/readerfailure.h"
#include "exchange/workbookinternal.h"
#include "platform/childreader.h"
#include "shell/appstate.h"

namespace workbook {

namespace {

// An .xls read by the helper process, its frames turned back into rows; a
// helper that gives no whole answer is a WorkbookError.
class ChildXlsReader : public SheetReader
{
public:
    // The helper starts at once; its first answer is awaited with the
    // first row or the sheet's name, so that the opening too can be
    // stopped.
    ChildXlsReader(const QString &path, int columns)
        : m_path(path)
    {
        // The helper writes its messages in the user's language.
        guarded([&] {
            m_run = std::make_unique<childreader::ChildRun>(
                QStringList{QStringLiteral("xls"), path, QString(app().shell.LanguageCode), QString::number(columns)});
        });
    }

    QString sheetName() const override
    {
        const_cast<ChildXlsReader *>(this)->open();
        return m_name;
    }
    qint64 progressDone() const override { return m_done; }
    qint64 progressTotal() const override { return m_total; }

    bool nextRow(int &rowNumber, QStringList &cells) override
    {
        if (!open() || m_ended)
            return false;
        QByteArray payload;
        if (!next(payload))
            return false;
        childreader::FrameReader in(payload);
        quint8 kind = 0;
        in >> kind;
        switch (kind) {
        case RowFrame:
            in >> rowNumber >> cells >> m_done;
            if (!in.complete())
                badAnswer();
            return true;
        case EndFrame:
            if (!in.complete())
                badAnswer();
            m_ended = true;
            m_run.reset();
            return false;
        case ErrorFrame:
            throwError(in);
        default:
            badAnswer();
        }
    }

private:
    // Reads the sheet frame once; false when the reading was stopped.
    bool open()
    {
        if (m_opened)
            return true;
        QByteArray payload;
        if (!next(payload))
            return false;
        childreader::FrameReader in(payload);
        quint8 kind = 0;
        in >> kind;
        if (kind == ErrorFrame)
            throwError(in);
        in >> m_name >> m_total;
        if (kind != SheetFrame || !in.complete())
            badAnswer();
        m_opened = true;
        return true;
    }

    // The next frame; false when the user's idle test stopped the reading.
    bool next(QByteArray &payload)
    {
        if (m_stopped)
            return false;
        try {
            if (!m_run->next(payload, m_idle))
                failed(childreader::ChildFailure(childreader::ChildFailure::Stopped));
            return true;
        } catch (const childreader::Stopped &) {
            m_stopped = true;
            m_run.reset();
            return false;
        } catch (const childreader::ChildFailure &e) {
            failed(e);
        }
    }

    template <typename F>
    void guarded(F &&f)
    {
        try {
            f();
        } catch (const childreader::ChildFailure &e) {
            failed(e);
        }
    }

    [[noreturn]] void failed(const childreader::ChildFailure &e)
    {
        throw WorkbookError(shell::tr2(QStringLiteral("Le classeur \"%1\" ne peut pas être lu : %2"),
                                       QStringLiteral("The workbook \"%1\" cannot be read: %2"))
                                .arg(native(m_path), exchange::readerFailureText(e)));
    }
    [[noreturn]] void badAnswer() { failed(childreader::ChildFailure(childreader::ChildFailure::BadOutput)); }
    [[noreturn]] void throwError(childreader::FrameReader &in)
    {
        QString message;
        in >> message;
        if (!in.complete())
            badAnswer();
        throw WorkbookError(message);
    }

    QString m_path;
    std::unique_ptr<childreader::ChildRun> m_run;
    QString m_name;
    qint64 m_total = 0;
    qint64 m_done = 0;
    bool m_opened = false;
    bool m_ended = false;
};

} // namespace

std::unique_ptr<SheetReader> openXlsInHelper(const QString &path, int columns)
{
    return std::make_unique<ChildXlsReader>(path, columns);
}

} // namespace workbook
