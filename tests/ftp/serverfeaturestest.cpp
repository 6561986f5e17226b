/*
 * Parses literal FEAT replies and checks which feature names and parameters can then be looked up,
 * with no connection involved.
 */
#include <gtest/gtest.h>

#include "ftp/private/serverfeatures.h"

using namespace Orvanta::Private;

TEST(ServerFeatures, ReadsNamesAndParametersOfTheMiddleLinesOnly)
{
    const ServerFeatures features = ServerFeatures::fromReply(
        u"211-Features:\n MDTM\n mlst type*;Size*;modify*;\n REST STREAM  \n \n UTF8\n211 End");
    EXPECT_TRUE(features.offers(u"MDTM"));
    EXPECT_TRUE(features.offers(u"MLST"));
    EXPECT_EQ(features.parameters(u"mlst"), u"type*;Size*;modify*;");
    EXPECT_EQ(features.parameters(u"REST"), u"STREAM");
    EXPECT_TRUE(features.offers(u"utf8"));
    // The first and last lines carry the reply code, so their words must not be taken for
    // features.
    EXPECT_FALSE(features.offers(u"Features:"));
    EXPECT_FALSE(features.offers(u"End"));
    EXPECT_FALSE(features.offers(u"MFMT"));
}

TEST(ServerFeatures, ASingleLineReplyOffersNothing)
{
    EXPECT_FALSE(ServerFeatures::fromReply(u"211 No features").offers(u"No"));
    EXPECT_FALSE(ServerFeatures().offers(u"MDTM"));
}
