/*
 * Shows the save-file prompt and remembers the chosen name for its next use.
 */
#include "reports/savedialog.h"
#include "platform/prompts.h"

#include <QFileInfo>

namespace reports {

QString RunSaveDialog(SaveDialog &dialog, const QString &folder, const QString &fileName, const QString &title,
                      const QString &defaultExtension, const QString &filter)
{
    // A given name replaces the remembered one, without its folder; an empty name leaves the last
    // one proposed.
    if (!fileName.isEmpty())
        dialog.fileName = QFileInfo(fileName).fileName();
    prompts::FileDialogRequest request;
    request.folder = folder;
    request.fileName = dialog.fileName;
    request.title = title;
    request.defaultExtension = defaultExtension;
    request.filter = filter;
    const QString path = prompts::current().saveFile(request);
    if (path.isEmpty())
        return QString();
    // The name as the dialog gives it back, extension added.
    QString chosen = path;
    // The extension is added only when the name has no suffix and does not end in a dot: with
    // "pdf", "list" becomes "list.pdf" but "list." stays.
    if (!defaultExtension.isEmpty() && QFileInfo(chosen).suffix().isEmpty() && !chosen.endsWith(QLatin1Char('.')))
        chosen += QLatin1Char('.') + defaultExtension;
    dialog.fileName = QFileInfo(chosen).fileName();
    return chosen;
}

} // namespace reports
