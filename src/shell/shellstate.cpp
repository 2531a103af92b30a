#include "shell/shellstate.h"

namespace shell {

bool FormReady = false;
QString InstallDir;
QString DatabasePath;
QString PicturesPath;
int BackupOnExit = 0;
int Picture1AsIcon = 0;
int SkinEnabled = 0;
QChar LanguageCode = QLatin1Char('F');
QString LanguageSetting;
QString RecordCountText;
bool HintOverBaseButton = false;
quint32 WindowColor = 0xC0DCC0;
std::array<quint32, 25> LabelColors{};
bool SqlOverwriteCancelled = false;
bool ZipOverwriteCancelled = false;

void resetState()
{
    FormReady = false;
    InstallDir.clear();
    DatabasePath.clear();
    PicturesPath.clear();
    BackupOnExit = Picture1AsIcon = SkinEnabled = 0;
    LanguageCode = QLatin1Char('F');
    LanguageSetting.clear();
    RecordCountText.clear();
    HintOverBaseButton = false;
    WindowColor = 0xC0DCC0;
    LabelColors.fill(0);
    SqlOverwriteCancelled = ZipOverwriteCancelled = false;
}

} // namespace shell
