// The demo switch: values a demo start (scripts/run.sh --demo) hands to the configuration form
// through the environment, so a person trying the console against the sim does not type them.
// They only fill the form's fields that hold nothing stored; the person still reads them and
// confirms with the form's own button. The product carries no values of its own.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <optional>

struct DemoFill
{
    QString url;          // NORVI_DEMO_URL
    QString apiKey;       // NORVI_DEMO_API_KEY
    QString eccpUser;     // NORVI_DEMO_ECCP_USER
    QString eccpPassword; // NORVI_DEMO_ECCP_PASSWORD
};

// None unless NORVI_DEMO_URL is set and not empty.
std::optional<DemoFill>
demoFill(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
