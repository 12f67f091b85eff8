#pragma once

#include "ipupdate/provider/sending.h"

#include <QString>
#include <QVariant>
#include <QWebEngineScript>

// The bridge between the program and the provider's page: the scripts that fill and press the
// page's form, read its answer and bound its documents, the texts they take as data, and what
// their answers mean for the user. The page's life (loads, origin, guard) is providerpage.h's.
namespace ipupdate {

// The script that fills the first form with the account and the address of `sending` and
// presses its "ok3" elements, once it finds the page still at `origin`.
QString fillAndPressScript(const Sending &sending, const QString &origin);
// Why the fill and press did not submit, for the user, from the script's answer; empty when it
// did. Every message tells the user what did not happen, so no one takes a failed confirm for
// a done one.
QString faultOf(const QVariant &answer);

// The script that reads the answer page's title, its first 64 KiB of text and its origin.
const QString &readAnswerScript();
// Stops every document of the page, in every frame, at a mebibyte of text.
QWebEngineScript documentBound();

} // namespace ipupdate
