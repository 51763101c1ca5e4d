#include "HttpMessage.h"

namespace zrv::service {

HttpResponse HttpResponse::text(int status, const QByteArray& message)
{
    HttpResponse response;
    response.status = status;
    response.contentType = "text/plain; charset=utf-8";
    response.body = message + '\n';
    return response;
}

HttpResponse HttpResponse::html(int status, const QByteArray& page)
{
    HttpResponse response;
    response.status = status;
    response.contentType = "text/html; charset=utf-8";
    response.body = page;
    return response;
}

HttpResponse HttpResponse::redirect(const QByteArray& location)
{
    HttpResponse response = text(303, "See " + location);
    response.addHeader("Location", location);
    return response;
}

} // namespace zrv::service
