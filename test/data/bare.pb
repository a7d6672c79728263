
™

bare.proto"1
Open
x (Rx
c (2.ClosedRc*
*(
Closed

CLOSED_ONE

CLOSED_TWO:
bare.Open (Rbare:
x.Open (Rx