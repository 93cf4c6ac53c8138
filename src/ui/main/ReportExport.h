#pragma once

#include <QString>

class TMainForm;

namespace ui {

// "Экспорт в Excel": the report of what the window's views show, saved as
// <default archive name>.xlsx in the user's documents folder (the cache
// folder when there is none) and opened in the desktop's spreadsheet
// program. The window keeps painting and shows the progress in its status
// bar meanwhile, under a busy cursor. A failure to start is shown in an
// error box; a failure while the sheets are filled ends the report with
// what was written. Returns the file written, empty when none was.
QString ExportReport(TMainForm& form);

// Where ExportReport saves: the folder, made when missing, and the name.
QString ReportFilePath(const TMainForm& form);

} // namespace ui
