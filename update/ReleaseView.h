#pragma once

#include <QString>

namespace zrv {

// What the engine asks of the release information window (frmInformations). The
// window is one per process; releaseView() gives the live one, creating it hidden when
// there is none (again after it was closed), so callers fetch it for every use instead
// of keeping it.
class ReleaseView
{
public:
    virtual ~ReleaseView() = default;

    // Appends value directly behind the current caption of the label named labelName
    // ("lbl_version", "lbm_author", "lbl_date", "lbm_time", "lbl_type",
    // "lbl_description", "lbl_language").
    virtual void appendToCaption(const QString& labelName, const QString& value) = 0;
    // One grid row with the four cells; column 0 becomes the current column.
    virtual void addInfoRow(const QString& name, const QString& version, const QString& description,
                            const QString& location) = 0;
    virtual void autoSizeColumns() = 0;
    virtual int rowCount() const = 0; // the fixed header row included
    virtual void removeRow(int row) = 0;
    virtual void showModeless() = 0;
};

// The process's window, reached from any thread; implemented by the information window.
ReleaseView& releaseView();

} // namespace zrv
