// The verification's row icons, drawn by the window layer, shown by the result lists.
#include "app/VerifyIcons.h"
#include "engines/web/UrlChecker.h"
#include "search/ResultListModel.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>
#include <memory>

namespace qm {
namespace {

TEST(VerifyIcons, AreDrawnAndShownByTheList) {
    // Installs the drawn icons before any lookup; the loop then expects indices 0 to 4 to exist,
    // while index 5 is checked to be null.
    InstallVerifyIcons();
    for (int i = 0; i <= 4; ++i) {
        QImage img = VerifyIcon(i).pixmap(16, 16).toImage();
        ASSERT_EQ(img.size(), QSize(16, 16));
        int opaque = 0;
        // Counts pixels with alpha above 128; more than 20 of the 256 means a visible shape was
        // drawn, not an empty pixmap.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) opaque += qAlpha(img.pixel(x, y)) > 128;
        EXPECT_GT(opaque, 20) << i;
    }
    EXPECT_TRUE(VerifyIcon(5).isNull());
    std::unique_ptr<ResultListModel> list(ResultListModel::CreateWebList());
    ResultRow r;
    r.subItems = {"site", "http://s.example/", "Lycos", "", ""};
    list->AppendRow(std::move(r));
    // A new row has no decoration until SetImage gives it one.
    EXPECT_FALSE(list->data(list->index(0, 0), Qt::DecorationRole).isValid());
    list->SetImage(0, kVerifyFailed);
    EXPECT_TRUE(list->data(list->index(0, 0), Qt::DecorationRole).canConvert<QIcon>());
    // The check state stays invalid until SetCheckBoxesShown(true) turns the boxes on, and only
    // then is the row user-checkable.
    EXPECT_FALSE(list->data(list->index(0, 0), Qt::CheckStateRole).isValid());
    list->SetCheckBoxesShown(true);
    EXPECT_EQ(list->data(list->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(list->setData(list->index(0, 0), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(list->IsChecked(0));
    EXPECT_TRUE(list->flags(list->index(0, 0)) & Qt::ItemIsUserCheckable);
}

}  // namespace
}  // namespace qm
