/* Ids shared by the test resource scripts and the tests. */
#define IDS_RESIZE 100
#define IDS_EXERCISE 101
#define IDS_LAST_IN_BLOCK 111
#define IDS_OTHER_BLOCK 4000
#define IDD_SAMPLE 200
#define IDM_SAMPLE 300
