/* Tags of the record-layout profile whose values are passwords (the columns
 * marked secret in data/layouts/tags.csv): the login's password and the user
 * update's new password. Whoever logs a converted record or FIX message masks
 * them. A test holds the list against tags.csv. */
#ifndef KORZ_PASSWORDTAGS_H
#define KORZ_PASSWORDTAGS_H

static const int passwordTags[] = {80007, 80017};
static const int passwordTagCount = (int)(sizeof(passwordTags) / sizeof(passwordTags[0]));

inline int isPasswordTag(int tag)
{
    for (int i = 0; i < passwordTagCount; i++) {
        if (passwordTags[i] == tag)
            return 1;
    }
    return 0;
}

#endif
