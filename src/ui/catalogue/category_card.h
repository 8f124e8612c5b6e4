#pragma once

#include "models/records.h"

#include <QFrame>

class CoverStrip;
class ElidedLabel;
class ImageStore;
class QPushButton;

// One category on the category list: its name, "See All" (which asks to open the
// category), and a sideways row of its books' covers.
class CategoryCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int cardHeight = 310;

    CategoryCard(ImageStore& images, const CategoryModel& category, QWidget* parent = nullptr);

    const CategoryModel& category() const { return m_category; }
    ElidedLabel* nameLabel() const { return m_name; }
    QPushButton* seeAllButton() const { return m_seeAll; }
    CoverStrip* strip() const { return m_strip; }

Q_SIGNALS:
    void seeAll(const QString& slug);

private:
    CategoryModel m_category;
    ElidedLabel* m_name;
    QPushButton* m_seeAll;
    CoverStrip* m_strip;
};
