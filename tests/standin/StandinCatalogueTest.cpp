// The stand-in's catalogue as the program's screens ask for it.
#include "StandinCatalogue.h"

#include "TestWidgets.h"
#include "YROiPhoneRootVC.h"
#include "YarroTest.h"
#include "views/Button.h"
#include "views/View.h"

#include <QJsonArray>

using StandinCatalogueTest = YarroTest;

// The five movie column buttons are tagged 3000 to 3004, and each title is the genre. For column
// "movie<i+1>", the first page of up to 100 films must hold at least ten. Each of them must be a
// catalogue title of that genre whose description names it with 片.
TEST_F(StandinCatalogueTest, EachMovieColumnOfThePhoneHomeListsFilmsOfTheGenreItIsNamedFor)
{
    // The movie tab's column buttons, as the phone home screen makes them.
    YROiPhoneRootVC home;
    View page;
    home.initMovieUI(&page);
    // No server listens at this address; only the catalogue's data is read.
    const StandinCatalogue catalogue(QStringLiteral("http://127.0.0.1:1"));
    for (int i = 0; i < 5; ++i) {
        auto* column = findByTag<Button>(&page, 3000 + i);
        ASSERT_NE(column, nullptr) << i;
        const QString genre = column->title();
        SCOPED_TRACE(genre.toStdString());
        const QString columnId = YROiPhoneRootVC::movieColumnId(QStringLiteral("movie%1").arg(i + 1));
        // Page 1 with a page size of 100, so one page covers every film of the column.
        const QJsonArray films = catalogue.moviePage(columnId, 1, 100).value("datas").toArray();
        EXPECT_GE(films.size(), 10);
        for (const QJsonValue& film : films) {
            const StandinCatalogue::Title* title = catalogue.find(film.toObject().value("cid").toString());
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->genre, genre) << title->name.toStdString();
            EXPECT_TRUE(title->description.contains(genre + QStringLiteral("片"))) << title->description.toStdString();
        }
    }
}
