/*
 * Keeps a table of method and path patterns and runs the handler that fits a request.
 * addBackendRoutes fills the table area by area; dispatch then walks it in the order of
 * registration, so the first route that fits wins. What a handler throws ends here as a JSON error
 * answer, which lets handlers and helpers such as jsonBody throw freely.
 */
#include "rest_router.h"

#include "call_center.h"
#include "rest_routes.h"

#include <QUrl>

Json RestRequest::jsonBody() const
{
    const Json json = parseJsonBytes(body);
    if (!json.is_object())
        throw SimError(400, QStringLiteral("Corpo da requisicao deve ser um objeto JSON."));
    return json;
}

void RestRouter::add(const QString &method, const QString &pattern, Handler handler)
{
    // Empty parts are dropped here and in dispatch, so leading, trailing or doubled slashes make
    // no difference to a match.
    m_routes.append({method, pattern.split(u'/', Qt::SkipEmptyParts), std::move(handler)});
}

RestAnswer RestRouter::dispatch(RestRequest request) const
{
    const QStringList segments = request.path.split(u'/', Qt::SkipEmptyParts);
    // Tells a wrong method from a wrong path: DELETE /health fits a known path and gets 405, while
    // a path that fits no route gets 404.
    bool pathKnown = false;
    for (const Route &route : m_routes) {
        if (route.segments.size() != segments.size()) continue;
        QStringList args;
        bool match = true;
        for (int i = 0; i < segments.size() && match; ++i) {
            if (route.segments[i] == QStringLiteral("{}"))
                args.append(QUrl::fromPercentEncoding(segments[i].toUtf8()));
            else
                match = route.segments[i] == segments[i];
        }
        if (!match) continue;
        pathKnown = true;
        // The search goes on because the same pattern can be registered again for another method,
        // as GET and POST /cclive/{} are.
        if (route.method != request.method) continue;
        request.args = args;
        try {
            return route.handler(request);
        } catch (const SimError &e) {
            return RestAnswer::error(e.status(), e.message());
        } catch (const std::exception &e) {
            return RestAnswer::error(500, QStringLiteral("Erro interno: ") + QString::fromUtf8(e.what()));
        }
    }
    return RestAnswer::error(
        pathKnown ? 405 : 404,
        QStringLiteral("Operacao desconhecida: %1 %2").arg(request.method, request.path));
}

void addBackendRoutes(RestRouter &router, CallCenter &center)
{
    addSignInRoutes(router, center);
    addLiveRoutes(router, center);
    addCampaignRoutes(router, center);
    addFollowUpRoutes(router, center);
    addAdminRoutes(router, center);
    addHistoryRoutes(router, center);
    addWhatsappRoutes(router, center);
    addCrmRoutes(router, center);
}
