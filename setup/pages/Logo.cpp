/*
 * Decodes a named program resource into a pixmap, shows it in the label and sizes the label to the
 * picture. Undecodable data throws ComError 481, "Invalid picture".
 */
#include "pages/Logo.h"

#include "com/ComError.h"
#include "install/ProgramResources.h"

#include <QLabel>
#include <QPixmap>

namespace zrv::setup {
namespace {

constexpr std::int32_t InvalidPicture = 481;

} // namespace

void loadLogo(const QString& name, const QString& type, QLabel* image)
{
    QPixmap picture;
    if (!picture.loadFromData(programResource(name, type)))
        throw ComError(InvalidPicture, QString(), QStringLiteral("Invalid picture"));
    image->setPixmap(picture);
    image->resize(picture.size());
}

} // namespace zrv::setup
