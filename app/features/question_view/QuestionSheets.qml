import QtQuick
import Corvane

// Opens the note and report sheets for the page it sits on. Each sheet belongs to this item, so
// it goes away with the page, and replies that arrive after that are dropped.
Item {
    id: sheets

    // Sheets on screen; the page keeps Esc and "back" for them while one is open.
    property int openCount: 0
    // The sheet being fetched or on screen: a second tap meanwhile (a double click) opens no
    // second sheet, which would stay behind the first with the old note in it.
    property QtObject current: null

    function _track(sheet) {
        sheets.current = sheet;
        sheet.aboutToShow.connect(() => sheets.openCount++);
        sheet.closed.connect(() => {
            if (!sheets) // a sheet also closes while its page is being torn down
                return;
            sheets.openCount = Math.max(0, sheets.openCount - 1);
            if (sheets.current === sheet)
                sheets.current = null;
        });
    }

    // The saved note is fetched first; the sheet opens only when it has arrived.
    function showNoteSheet(questionId) {
        if (current)
            return current;
        const sheet = noteSheet.createObject(sheets, { questionId: questionId });
        _track(sheet);
        sheet.start();
        return sheet;
    }

    function showReportSheet(question) {
        // A note still being fetched gives way: the user has asked for something else.
        if (current && current.drop !== undefined && !current.visible) {
            current.drop();
            current = null;
        }
        if (current)
            return current;
        const sheet = reportSheet.createObject(sheets, { question: question });
        _track(sheet);
        sheet.start();
        return sheet;
    }

    Component { id: noteSheet; NoteSheet {} }
    Component { id: reportSheet; ReportSheet {} }
}
