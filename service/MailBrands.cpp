#include "MailBrands.h"

#include <QList>

namespace zrv::service {

const MailBrand& mailBrand(const QString& language)
{
    static const QList<MailBrand> brands = {
        {"dutch", "Zorva Mail", "Zorva Inside", "zorva.nl", "zorvamax.nl"},
        {"english", "Zorva Mail", "Zorva Inside", "zorva.co.uk", "zorvamax.co.uk"},
        {"french", "QuilMail", "QuilMail Inside", "quilmail.fr", "quilmailmax.fr"},
        {"german", "Zorva Mail", "Zorva Inside", "zorva.de", "zorvamax.de"},
        {"italian", "Zorva Mail", "Zorva Inside", "zorva.it", "zorvamax.it"},
        {"spanish", "Zorva Mail", "Zorva Inside", "zorva.es", "zorvamax.es"},
        {"swedish", "Fjorn Mail", "Fjorn Inside", "fjorn.se", "fjornmax.se"},
    };
    for (const MailBrand& brand : brands)
        if (brand.language == language)
            return brand;
    return brands[1];
}

} // namespace zrv::service
