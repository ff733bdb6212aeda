#pragma once

#include "main.h"
#include "models.h"

#include <QList>
#include <qcorotask.h>

namespace velmor {

// Stores a catalogue's articles in one transaction, on a worker thread
// through a connection of its own to the store's file, so that the window
// keeps drawing while a catalogue of many thousand articles is written (the
// file is in write-ahead-log mode: the window's connection reads meanwhile).
// Ends on the calling thread with how many articles were processed; lists
// that show articles read them again then. The maker's catalogue
// (`fromMaker`) replaces every article of the maker's file (remote ids
// "XL:<key>") and records the moment in `catalog_last_sync_local`; an own
// import updates the own article with the same name and reference, or adds
// one. Throws DbError, with nothing stored.
VELMOR_APP_EXPORT QCoro::Task<int> saveArticles(QList<Product> products, bool fromMaker);

// Whether saveArticles is writing: the store's file must not be replaced
// meanwhile (its connection would write into the file put in its place).
VELMOR_APP_EXPORT bool articlesBeingStored();

} // namespace velmor
