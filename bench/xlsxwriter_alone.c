/* The workbook export done by the bare libraries, the reference the
 * comparison script times the program's export against: reads the 24
 * fields of every record of COLLECT1 in the export's column order, sorted
 * by Reference (byte order, the program's collation being its own), with
 * SQLite's C API, and writes them with libxlsxwriter as the program does:
 * a row of captions, then one row a record, every cell text (empty cells
 * left out), the rows streamed to a temporary file.
 *
 *   xlsxwriter_alone BASE OUTPUT.xlsx
 */

#include <math.h>
#include <sqlite3.h>
#include <stdio.h>
#include <xlsxwriter.h>

enum { Columns = 24 };

static const char *const Fields =
    "\"Reference\", \"Alias\", \"Country\", \"Year2\", \"NumSerie\", \"Tubes\", \"Descriptio\", \"Type\", "
    "\"Frequency\", \"Mode\", \"Builder\", \"Supply\", \"Use\", \"Power\", \"Range\", \"Weight\", \"Doc\", "
    "\"QteCollect\", \"Etat\", \"Quantity\", \"Picture1\", \"Picture2\", \"Schema2\", \"Note\"";

/* A number as the export writes it: whole numbers without a point. */
static const char *numberText(double d, char *buffer, size_t size)
{
    if (isfinite(d) && d == floor(d) && fabs(d) < 1e15)
        snprintf(buffer, size, "%lld", (long long)d);
    else
        snprintf(buffer, size, "%.17g", d);
    return buffer;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s BASE OUTPUT.xlsx\n", argv[0]);
        return 2;
    }
    sqlite3 *db = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s: %s\n", argv[1], sqlite3_errmsg(db));
        return 1;
    }
    char sql[1024];
    snprintf(sql, sizeof sql, "SELECT %s FROM \"COLLECT1\" ORDER BY \"Reference\", rowid", Fields);
    sqlite3_stmt *rows = NULL;
    if (sqlite3_prepare_v2(db, sql, -1, &rows, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }

    lxw_workbook_options options = {0};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(argv[2], &options);
    if (!book) {
        fprintf(stderr, "cannot create %s\n", argv[2]);
        return 1;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Bench");
    lxw_format *text = workbook_add_format(book);
    format_set_num_format(text, "@");
    worksheet_set_column(sheet, 0, Columns - 1, LXW_DEF_COL_WIDTH, text);
    for (int c = 0; c < Columns; ++c) {
        char caption[32];
        snprintf(caption, sizeof caption, "Libell\xc3\xa9 %d", c + 1);
        worksheet_write_string(sheet, 0, (lxw_col_t)c, caption, text);
    }

    lxw_row_t row = 1;
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        for (int c = 0; c < Columns; ++c) {
            char number[64];
            const char *cell = NULL;
            switch (sqlite3_column_type(rows, c)) {
            case SQLITE_NULL:
                break;
            case SQLITE_FLOAT:
                cell = numberText(sqlite3_column_double(rows, c), number, sizeof number);
                break;
            default:
                cell = (const char *)sqlite3_column_text(rows, c);
                break;
            }
            if (cell && *cell && worksheet_write_string(sheet, row, (lxw_col_t)c, cell, text) != LXW_NO_ERROR) {
                fprintf(stderr, "cannot write row %u\n", (unsigned)row);
                return 1;
            }
        }
        ++row;
    }
    if (rc != SQLITE_DONE) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }
    sqlite3_finalize(rows);
    sqlite3_close(db);
    if (workbook_close(book) != LXW_NO_ERROR) {
        fprintf(stderr, "cannot finish %s\n", argv[2]);
        return 1;
    }
    printf("%u rows written\n", (unsigned)(row - 1));
    return 0;
}
