/*
 * Shows and changes the DID of one extension. load() reads the setting and show() copies it into
 * m_currentDid, m_inboundOk and the number field; m_currentDid is set nowhere else, so it stays
 * what the last successful read reported. save() and clear() start coroutines in m_action that ask
 * where needed, send the change and read the setting again.
 */
#include "ramal_did_screen.h"

#include "notices.h"
#include "phone_number.h"

RamalDidScreen::RamalDidScreen(NorviApi &api, QString extension)
    : m_api(api), m_extension(std::move(extension))
{
    m_action.alsoTell(m_loader);
    connect(&m_loader, &LoadTracker::refreshRequested, this, [this] { run(load()); });
}

QString RamalDidScreen::statusLine() const
{
    if (!m_currentDid) return QStringLiteral("Sem DID configurado");
    QString line = QStringLiteral("DID atual: ") + *m_currentDid;
    // The inbound mark is looked at only when there is a DID to show.
    if (m_inboundOk) line += QStringLiteral("  ·  entrada OK");
    return line;
}

QString RamalDidScreen::saveLabel() const
{
    return m_currentDid ? QStringLiteral("Atualizar") : QStringLiteral("Configurar");
}

void RamalDidScreen::setNumber(const QString &number)
{
    if (m_number == number) return;
    m_number = number;
    emit numberChanged();
}

QCoro::Task<> RamalDidScreen::load()
{
    co_await m_loader.load([this] { return m_api.getRamalDid(m_extension); },
                           [this](const Json &setting) { show(setting); });
}

void RamalDidScreen::show(const Json &setting)
{
    const DidSetting read = DidSetting::fromJson(setting);
    m_currentDid = read.did;
    m_inboundOk = read.inbound;
    // Each successful read overwrites the field, including text typed in the meantime, and empties
    // it when there is no DID.
    setNumber(read.did.value_or(QString()));
    // One signal covers the DID, the status line and the button label, so it goes out after both
    // members are set.
    emit settingChanged();
}

void RamalDidScreen::save()
{
    // During a read m_currentDid may be out of date, and saveDid() relies on it to decide whether
    // to ask.
    if (m_action.isBusy() || m_loader.isLoading()) return;
    // Only the digits are kept: "(11) 3333-4444" becomes 1133334444.
    const QString digits = asciiDigits(m_number);
    if (digits.isEmpty()) {
        notices().toast(QStringLiteral("Informe o número (DID)."));
        return;
    }
    m_action.start([this, digits] { return saveDid(digits); }, QStringLiteral("Falha ao salvar: "));
}

// Asks only when a different DID is on record. With 1133334444 current, saving 1133334444 sends at
// once, while 1133335555 asks first. Without a current DID there is nothing to replace and no
// question.
QCoro::Task<> RamalDidScreen::saveDid(QString digits)
{
    const auto alive = this->alive();
    // Another number already rings here: replacing it takes it off this extension.
    if (m_currentDid && *m_currentDid != digits) {
        // The three-argument arg() fills all the markers in one pass, so a percent sign inside a
        // value is not taken for a marker.
        const QString question = QStringLiteral("Substituir o DID atual %1 por %2 no ramal %3?")
                                     .arg(*m_currentDid, digits, m_extension);
        bool replace = false;
        {
            const auto asking = m_action.asking();
            replace = co_await dialogs().confirm(QStringLiteral("Substituir DID"), question,
                                                 QStringLiteral("Substituir"));
        }
        if (!alive || !replace) co_return;
    }
    co_await m_api.setRamalDid(m_extension, digits);
    if (!alive) co_return;
    notices().toast(QStringLiteral("DID %1 vinculado ao ramal %2.").arg(digits, m_extension));
    co_await load();
}

void RamalDidScreen::clear()
{
    if (m_action.isBusy() || m_loader.isLoading()) return;
    m_action.start([this] { return clearDid(); }, QStringLiteral("Falha ao remover: "));
}

QCoro::Task<> RamalDidScreen::clearDid()
{
    const auto alive = this->alive();
    QVariantMap params{{QStringLiteral("title"), QStringLiteral("Remover configuração")},
                       {QStringLiteral("text"),
                        QStringLiteral("Remover a rota de entrada e limpar a bina de saída do ramal ") +
                            m_extension + QStringLiteral("?")},
                       {QStringLiteral("okLabel"), QStringLiteral("Remover")},
                       {QStringLiteral("cancelLabel"), QStringLiteral("Cancelar")},
                       {QStringLiteral("danger"), true}};
    QVariant answer;
    {
        const auto asking = m_action.asking();
        answer = co_await dialogs().ask(QStringLiteral("confirm"), std::move(params));
    }
    // An invalid answer converts to false, so only an explicit yes goes on to the removal.
    if (!alive || !answer.toBool()) co_return;
    co_await m_api.clearRamalDid(m_extension);
    if (!alive) co_return;
    // Emptied before the reload, so the removed number does not linger in the field if that read
    // fails.
    setNumber({});
    notices().toast(QStringLiteral("Configuração removida."));
    co_await load();
}
