#pragma once
// Enumerations of the coloured grid, with the ordinals its stored form uses.
namespace korz
{

enum TAlignment : int { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
// The coloured grid's vertical alignment (the sortable grid has its own).
enum TVertAlignment : int { vaTop = 0, vaCenter = 1, vaBottom = 2 };
enum T_Wordwrap : int { ww_none = 0, ww_wordwrap = 1, ww_ellipsis = 2, ww_default = 3 };
enum T_nextcell : int {
    nc_rightdown,
    nc_downright,
    nc_leftdown,
    nc_downleft,
    nc_leftup,
    nc_upleft,
    nc_rightup,
    nc_upright
};
enum T_lastcell : int { lc_newcolrow, lc_stop, lc_first, lc_exit };
enum TInplaceEditStyle : int { ieSimple, ieEllipsis, iePickList, ieDescendingPickList };
enum t_relation : int { rel_greater, rel_equal, rel_less };

} // namespace korz
