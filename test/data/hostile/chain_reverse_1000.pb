
'

f999.protochain
f998.proto"
T999
'

f998.protochain
f997.proto"
T998
'

f997.protochain
f996.proto"
T997
'

f996.protochain
f995.proto"
T996
'

f995.protochain
f994.proto"
T995
'

f994.protochain
f993.proto"
T994
'

f993.protochain
f992.proto"
T993
'

f992.protochain
f991.proto"
T992
'

f991.protochain
f990.proto"
T991
'

f990.protochain
f989.proto"
T990
'

f989.protochain
f988.proto"
T989
'

f988.protochain
f987.proto"
T988
'

f987.protochain
f986.proto"
T987
'

f986.protochain
f985.proto"
T986
'

f985.protochain
f984.proto"
T985
'

f984.protochain
f983.proto"
T984
'

f983.protochain
f982.proto"
T983
'

f982.protochain
f981.proto"
T982
'

f981.protochain
f980.proto"
T981
'

f980.protochain
f979.proto"
T980
'

f979.protochain
f978.proto"
T979
'

f978.protochain
f977.proto"
T978
'

f977.protochain
f976.proto"
T977
'

f976.protochain
f975.proto"
T976
'

f975.protochain
f974.proto"
T975
'

f974.protochain
f973.proto"
T974
'

f973.protochain
f972.proto"
T973
'

f972.protochain
f971.proto"
T972
'

f971.protochain
f970.proto"
T971
'

f970.protochain
f969.proto"
T970
'

f969.protochain
f968.proto"
T969
'

f968.protochain
f967.proto"
T968
'

f967.protochain
f966.proto"
T967
'

f966.protochain
f965.proto"
T966
'

f965.protochain
f964.proto"
T965
'

f964.protochain
f963.proto"
T964
'

f963.protochain
f962.proto"
T963
'

f962.protochain
f961.proto"
T962
'

f961.protochain
f960.proto"
T961
'

f960.protochain
f959.proto"
T960
'

f959.protochain
f958.proto"
T959
'

f958.protochain
f957.proto"
T958
'

f957.protochain
f956.proto"
T957
'

f956.protochain
f955.proto"
T956
'

f955.protochain
f954.proto"
T955
'

f954.protochain
f953.proto"
T954
'

f953.protochain
f952.proto"
T953
'

f952.protochain
f951.proto"
T952
'

f951.protochain
f950.proto"
T951
'

f950.protochain
f949.proto"
T950
'

f949.protochain
f948.proto"
T949
'

f948.protochain
f947.proto"
T948
'

f947.protochain
f946.proto"
T947
'

f946.protochain
f945.proto"
T946
'

f945.protochain
f944.proto"
T945
'

f944.protochain
f943.proto"
T944
'

f943.protochain
f942.proto"
T943
'

f942.protochain
f941.proto"
T942
'

f941.protochain
f940.proto"
T941
'

f940.protochain
f939.proto"
T940
'

f939.protochain
f938.proto"
T939
'

f938.protochain
f937.proto"
T938
'

f937.protochain
f936.proto"
T937
'

f936.protochain
f935.proto"
T936
'

f935.protochain
f934.proto"
T935
'

f934.protochain
f933.proto"
T934
'

f933.protochain
f932.proto"
T933
'

f932.protochain
f931.proto"
T932
'

f931.protochain
f930.proto"
T931
'

f930.protochain
f929.proto"
T930
'

f929.protochain
f928.proto"
T929
'

f928.protochain
f927.proto"
T928
'

f927.protochain
f926.proto"
T927
'

f926.protochain
f925.proto"
T926
'

f925.protochain
f924.proto"
T925
'

f924.protochain
f923.proto"
T924
'

f923.protochain
f922.proto"
T923
'

f922.protochain
f921.proto"
T922
'

f921.protochain
f920.proto"
T921
'

f920.protochain
f919.proto"
T920
'

f919.protochain
f918.proto"
T919
'

f918.protochain
f917.proto"
T918
'

f917.protochain
f916.proto"
T917
'

f916.protochain
f915.proto"
T916
'

f915.protochain
f914.proto"
T915
'

f914.protochain
f913.proto"
T914
'

f913.protochain
f912.proto"
T913
'

f912.protochain
f911.proto"
T912
'

f911.protochain
f910.proto"
T911
'

f910.protochain
f909.proto"
T910
'

f909.protochain
f908.proto"
T909
'

f908.protochain
f907.proto"
T908
'

f907.protochain
f906.proto"
T907
'

f906.protochain
f905.proto"
T906
'

f905.protochain
f904.proto"
T905
'

f904.protochain
f903.proto"
T904
'

f903.protochain
f902.proto"
T903
'

f902.protochain
f901.proto"
T902
'

f901.protochain
f900.proto"
T901
'

f900.protochain
f899.proto"
T900
'

f899.protochain
f898.proto"
T899
'

f898.protochain
f897.proto"
T898
'

f897.protochain
f896.proto"
T897
'

f896.protochain
f895.proto"
T896
'

f895.protochain
f894.proto"
T895
'

f894.protochain
f893.proto"
T894
'

f893.protochain
f892.proto"
T893
'

f892.protochain
f891.proto"
T892
'

f891.protochain
f890.proto"
T891
'

f890.protochain
f889.proto"
T890
'

f889.protochain
f888.proto"
T889
'

f888.protochain
f887.proto"
T888
'

f887.protochain
f886.proto"
T887
'

f886.protochain
f885.proto"
T886
'

f885.protochain
f884.proto"
T885
'

f884.protochain
f883.proto"
T884
'

f883.protochain
f882.proto"
T883
'

f882.protochain
f881.proto"
T882
'

f881.protochain
f880.proto"
T881
'

f880.protochain
f879.proto"
T880
'

f879.protochain
f878.proto"
T879
'

f878.protochain
f877.proto"
T878
'

f877.protochain
f876.proto"
T877
'

f876.protochain
f875.proto"
T876
'

f875.protochain
f874.proto"
T875
'

f874.protochain
f873.proto"
T874
'

f873.protochain
f872.proto"
T873
'

f872.protochain
f871.proto"
T872
'

f871.protochain
f870.proto"
T871
'

f870.protochain
f869.proto"
T870
'

f869.protochain
f868.proto"
T869
'

f868.protochain
f867.proto"
T868
'

f867.protochain
f866.proto"
T867
'

f866.protochain
f865.proto"
T866
'

f865.protochain
f864.proto"
T865
'

f864.protochain
f863.proto"
T864
'

f863.protochain
f862.proto"
T863
'

f862.protochain
f861.proto"
T862
'

f861.protochain
f860.proto"
T861
'

f860.protochain
f859.proto"
T860
'

f859.protochain
f858.proto"
T859
'

f858.protochain
f857.proto"
T858
'

f857.protochain
f856.proto"
T857
'

f856.protochain
f855.proto"
T856
'

f855.protochain
f854.proto"
T855
'

f854.protochain
f853.proto"
T854
'

f853.protochain
f852.proto"
T853
'

f852.protochain
f851.proto"
T852
'

f851.protochain
f850.proto"
T851
'

f850.protochain
f849.proto"
T850
'

f849.protochain
f848.proto"
T849
'

f848.protochain
f847.proto"
T848
'

f847.protochain
f846.proto"
T847
'

f846.protochain
f845.proto"
T846
'

f845.protochain
f844.proto"
T845
'

f844.protochain
f843.proto"
T844
'

f843.protochain
f842.proto"
T843
'

f842.protochain
f841.proto"
T842
'

f841.protochain
f840.proto"
T841
'

f840.protochain
f839.proto"
T840
'

f839.protochain
f838.proto"
T839
'

f838.protochain
f837.proto"
T838
'

f837.protochain
f836.proto"
T837
'

f836.protochain
f835.proto"
T836
'

f835.protochain
f834.proto"
T835
'

f834.protochain
f833.proto"
T834
'

f833.protochain
f832.proto"
T833
'

f832.protochain
f831.proto"
T832
'

f831.protochain
f830.proto"
T831
'

f830.protochain
f829.proto"
T830
'

f829.protochain
f828.proto"
T829
'

f828.protochain
f827.proto"
T828
'

f827.protochain
f826.proto"
T827
'

f826.protochain
f825.proto"
T826
'

f825.protochain
f824.proto"
T825
'

f824.protochain
f823.proto"
T824
'

f823.protochain
f822.proto"
T823
'

f822.protochain
f821.proto"
T822
'

f821.protochain
f820.proto"
T821
'

f820.protochain
f819.proto"
T820
'

f819.protochain
f818.proto"
T819
'

f818.protochain
f817.proto"
T818
'

f817.protochain
f816.proto"
T817
'

f816.protochain
f815.proto"
T816
'

f815.protochain
f814.proto"
T815
'

f814.protochain
f813.proto"
T814
'

f813.protochain
f812.proto"
T813
'

f812.protochain
f811.proto"
T812
'

f811.protochain
f810.proto"
T811
'

f810.protochain
f809.proto"
T810
'

f809.protochain
f808.proto"
T809
'

f808.protochain
f807.proto"
T808
'

f807.protochain
f806.proto"
T807
'

f806.protochain
f805.proto"
T806
'

f805.protochain
f804.proto"
T805
'

f804.protochain
f803.proto"
T804
'

f803.protochain
f802.proto"
T803
'

f802.protochain
f801.proto"
T802
'

f801.protochain
f800.proto"
T801
'

f800.protochain
f799.proto"
T800
'

f799.protochain
f798.proto"
T799
'

f798.protochain
f797.proto"
T798
'

f797.protochain
f796.proto"
T797
'

f796.protochain
f795.proto"
T796
'

f795.protochain
f794.proto"
T795
'

f794.protochain
f793.proto"
T794
'

f793.protochain
f792.proto"
T793
'

f792.protochain
f791.proto"
T792
'

f791.protochain
f790.proto"
T791
'

f790.protochain
f789.proto"
T790
'

f789.protochain
f788.proto"
T789
'

f788.protochain
f787.proto"
T788
'

f787.protochain
f786.proto"
T787
'

f786.protochain
f785.proto"
T786
'

f785.protochain
f784.proto"
T785
'

f784.protochain
f783.proto"
T784
'

f783.protochain
f782.proto"
T783
'

f782.protochain
f781.proto"
T782
'

f781.protochain
f780.proto"
T781
'

f780.protochain
f779.proto"
T780
'

f779.protochain
f778.proto"
T779
'

f778.protochain
f777.proto"
T778
'

f777.protochain
f776.proto"
T777
'

f776.protochain
f775.proto"
T776
'

f775.protochain
f774.proto"
T775
'

f774.protochain
f773.proto"
T774
'

f773.protochain
f772.proto"
T773
'

f772.protochain
f771.proto"
T772
'

f771.protochain
f770.proto"
T771
'

f770.protochain
f769.proto"
T770
'

f769.protochain
f768.proto"
T769
'

f768.protochain
f767.proto"
T768
'

f767.protochain
f766.proto"
T767
'

f766.protochain
f765.proto"
T766
'

f765.protochain
f764.proto"
T765
'

f764.protochain
f763.proto"
T764
'

f763.protochain
f762.proto"
T763
'

f762.protochain
f761.proto"
T762
'

f761.protochain
f760.proto"
T761
'

f760.protochain
f759.proto"
T760
'

f759.protochain
f758.proto"
T759
'

f758.protochain
f757.proto"
T758
'

f757.protochain
f756.proto"
T757
'

f756.protochain
f755.proto"
T756
'

f755.protochain
f754.proto"
T755
'

f754.protochain
f753.proto"
T754
'

f753.protochain
f752.proto"
T753
'

f752.protochain
f751.proto"
T752
'

f751.protochain
f750.proto"
T751
'

f750.protochain
f749.proto"
T750
'

f749.protochain
f748.proto"
T749
'

f748.protochain
f747.proto"
T748
'

f747.protochain
f746.proto"
T747
'

f746.protochain
f745.proto"
T746
'

f745.protochain
f744.proto"
T745
'

f744.protochain
f743.proto"
T744
'

f743.protochain
f742.proto"
T743
'

f742.protochain
f741.proto"
T742
'

f741.protochain
f740.proto"
T741
'

f740.protochain
f739.proto"
T740
'

f739.protochain
f738.proto"
T739
'

f738.protochain
f737.proto"
T738
'

f737.protochain
f736.proto"
T737
'

f736.protochain
f735.proto"
T736
'

f735.protochain
f734.proto"
T735
'

f734.protochain
f733.proto"
T734
'

f733.protochain
f732.proto"
T733
'

f732.protochain
f731.proto"
T732
'

f731.protochain
f730.proto"
T731
'

f730.protochain
f729.proto"
T730
'

f729.protochain
f728.proto"
T729
'

f728.protochain
f727.proto"
T728
'

f727.protochain
f726.proto"
T727
'

f726.protochain
f725.proto"
T726
'

f725.protochain
f724.proto"
T725
'

f724.protochain
f723.proto"
T724
'

f723.protochain
f722.proto"
T723
'

f722.protochain
f721.proto"
T722
'

f721.protochain
f720.proto"
T721
'

f720.protochain
f719.proto"
T720
'

f719.protochain
f718.proto"
T719
'

f718.protochain
f717.proto"
T718
'

f717.protochain
f716.proto"
T717
'

f716.protochain
f715.proto"
T716
'

f715.protochain
f714.proto"
T715
'

f714.protochain
f713.proto"
T714
'

f713.protochain
f712.proto"
T713
'

f712.protochain
f711.proto"
T712
'

f711.protochain
f710.proto"
T711
'

f710.protochain
f709.proto"
T710
'

f709.protochain
f708.proto"
T709
'

f708.protochain
f707.proto"
T708
'

f707.protochain
f706.proto"
T707
'

f706.protochain
f705.proto"
T706
'

f705.protochain
f704.proto"
T705
'

f704.protochain
f703.proto"
T704
'

f703.protochain
f702.proto"
T703
'

f702.protochain
f701.proto"
T702
'

f701.protochain
f700.proto"
T701
'

f700.protochain
f699.proto"
T700
'

f699.protochain
f698.proto"
T699
'

f698.protochain
f697.proto"
T698
'

f697.protochain
f696.proto"
T697
'

f696.protochain
f695.proto"
T696
'

f695.protochain
f694.proto"
T695
'

f694.protochain
f693.proto"
T694
'

f693.protochain
f692.proto"
T693
'

f692.protochain
f691.proto"
T692
'

f691.protochain
f690.proto"
T691
'

f690.protochain
f689.proto"
T690
'

f689.protochain
f688.proto"
T689
'

f688.protochain
f687.proto"
T688
'

f687.protochain
f686.proto"
T687
'

f686.protochain
f685.proto"
T686
'

f685.protochain
f684.proto"
T685
'

f684.protochain
f683.proto"
T684
'

f683.protochain
f682.proto"
T683
'

f682.protochain
f681.proto"
T682
'

f681.protochain
f680.proto"
T681
'

f680.protochain
f679.proto"
T680
'

f679.protochain
f678.proto"
T679
'

f678.protochain
f677.proto"
T678
'

f677.protochain
f676.proto"
T677
'

f676.protochain
f675.proto"
T676
'

f675.protochain
f674.proto"
T675
'

f674.protochain
f673.proto"
T674
'

f673.protochain
f672.proto"
T673
'

f672.protochain
f671.proto"
T672
'

f671.protochain
f670.proto"
T671
'

f670.protochain
f669.proto"
T670
'

f669.protochain
f668.proto"
T669
'

f668.protochain
f667.proto"
T668
'

f667.protochain
f666.proto"
T667
'

f666.protochain
f665.proto"
T666
'

f665.protochain
f664.proto"
T665
'

f664.protochain
f663.proto"
T664
'

f663.protochain
f662.proto"
T663
'

f662.protochain
f661.proto"
T662
'

f661.protochain
f660.proto"
T661
'

f660.protochain
f659.proto"
T660
'

f659.protochain
f658.proto"
T659
'

f658.protochain
f657.proto"
T658
'

f657.protochain
f656.proto"
T657
'

f656.protochain
f655.proto"
T656
'

f655.protochain
f654.proto"
T655
'

f654.protochain
f653.proto"
T654
'

f653.protochain
f652.proto"
T653
'

f652.protochain
f651.proto"
T652
'

f651.protochain
f650.proto"
T651
'

f650.protochain
f649.proto"
T650
'

f649.protochain
f648.proto"
T649
'

f648.protochain
f647.proto"
T648
'

f647.protochain
f646.proto"
T647
'

f646.protochain
f645.proto"
T646
'

f645.protochain
f644.proto"
T645
'

f644.protochain
f643.proto"
T644
'

f643.protochain
f642.proto"
T643
'

f642.protochain
f641.proto"
T642
'

f641.protochain
f640.proto"
T641
'

f640.protochain
f639.proto"
T640
'

f639.protochain
f638.proto"
T639
'

f638.protochain
f637.proto"
T638
'

f637.protochain
f636.proto"
T637
'

f636.protochain
f635.proto"
T636
'

f635.protochain
f634.proto"
T635
'

f634.protochain
f633.proto"
T634
'

f633.protochain
f632.proto"
T633
'

f632.protochain
f631.proto"
T632
'

f631.protochain
f630.proto"
T631
'

f630.protochain
f629.proto"
T630
'

f629.protochain
f628.proto"
T629
'

f628.protochain
f627.proto"
T628
'

f627.protochain
f626.proto"
T627
'

f626.protochain
f625.proto"
T626
'

f625.protochain
f624.proto"
T625
'

f624.protochain
f623.proto"
T624
'

f623.protochain
f622.proto"
T623
'

f622.protochain
f621.proto"
T622
'

f621.protochain
f620.proto"
T621
'

f620.protochain
f619.proto"
T620
'

f619.protochain
f618.proto"
T619
'

f618.protochain
f617.proto"
T618
'

f617.protochain
f616.proto"
T617
'

f616.protochain
f615.proto"
T616
'

f615.protochain
f614.proto"
T615
'

f614.protochain
f613.proto"
T614
'

f613.protochain
f612.proto"
T613
'

f612.protochain
f611.proto"
T612
'

f611.protochain
f610.proto"
T611
'

f610.protochain
f609.proto"
T610
'

f609.protochain
f608.proto"
T609
'

f608.protochain
f607.proto"
T608
'

f607.protochain
f606.proto"
T607
'

f606.protochain
f605.proto"
T606
'

f605.protochain
f604.proto"
T605
'

f604.protochain
f603.proto"
T604
'

f603.protochain
f602.proto"
T603
'

f602.protochain
f601.proto"
T602
'

f601.protochain
f600.proto"
T601
'

f600.protochain
f599.proto"
T600
'

f599.protochain
f598.proto"
T599
'

f598.protochain
f597.proto"
T598
'

f597.protochain
f596.proto"
T597
'

f596.protochain
f595.proto"
T596
'

f595.protochain
f594.proto"
T595
'

f594.protochain
f593.proto"
T594
'

f593.protochain
f592.proto"
T593
'

f592.protochain
f591.proto"
T592
'

f591.protochain
f590.proto"
T591
'

f590.protochain
f589.proto"
T590
'

f589.protochain
f588.proto"
T589
'

f588.protochain
f587.proto"
T588
'

f587.protochain
f586.proto"
T587
'

f586.protochain
f585.proto"
T586
'

f585.protochain
f584.proto"
T585
'

f584.protochain
f583.proto"
T584
'

f583.protochain
f582.proto"
T583
'

f582.protochain
f581.proto"
T582
'

f581.protochain
f580.proto"
T581
'

f580.protochain
f579.proto"
T580
'

f579.protochain
f578.proto"
T579
'

f578.protochain
f577.proto"
T578
'

f577.protochain
f576.proto"
T577
'

f576.protochain
f575.proto"
T576
'

f575.protochain
f574.proto"
T575
'

f574.protochain
f573.proto"
T574
'

f573.protochain
f572.proto"
T573
'

f572.protochain
f571.proto"
T572
'

f571.protochain
f570.proto"
T571
'

f570.protochain
f569.proto"
T570
'

f569.protochain
f568.proto"
T569
'

f568.protochain
f567.proto"
T568
'

f567.protochain
f566.proto"
T567
'

f566.protochain
f565.proto"
T566
'

f565.protochain
f564.proto"
T565
'

f564.protochain
f563.proto"
T564
'

f563.protochain
f562.proto"
T563
'

f562.protochain
f561.proto"
T562
'

f561.protochain
f560.proto"
T561
'

f560.protochain
f559.proto"
T560
'

f559.protochain
f558.proto"
T559
'

f558.protochain
f557.proto"
T558
'

f557.protochain
f556.proto"
T557
'

f556.protochain
f555.proto"
T556
'

f555.protochain
f554.proto"
T555
'

f554.protochain
f553.proto"
T554
'

f553.protochain
f552.proto"
T553
'

f552.protochain
f551.proto"
T552
'

f551.protochain
f550.proto"
T551
'

f550.protochain
f549.proto"
T550
'

f549.protochain
f548.proto"
T549
'

f548.protochain
f547.proto"
T548
'

f547.protochain
f546.proto"
T547
'

f546.protochain
f545.proto"
T546
'

f545.protochain
f544.proto"
T545
'

f544.protochain
f543.proto"
T544
'

f543.protochain
f542.proto"
T543
'

f542.protochain
f541.proto"
T542
'

f541.protochain
f540.proto"
T541
'

f540.protochain
f539.proto"
T540
'

f539.protochain
f538.proto"
T539
'

f538.protochain
f537.proto"
T538
'

f537.protochain
f536.proto"
T537
'

f536.protochain
f535.proto"
T536
'

f535.protochain
f534.proto"
T535
'

f534.protochain
f533.proto"
T534
'

f533.protochain
f532.proto"
T533
'

f532.protochain
f531.proto"
T532
'

f531.protochain
f530.proto"
T531
'

f530.protochain
f529.proto"
T530
'

f529.protochain
f528.proto"
T529
'

f528.protochain
f527.proto"
T528
'

f527.protochain
f526.proto"
T527
'

f526.protochain
f525.proto"
T526
'

f525.protochain
f524.proto"
T525
'

f524.protochain
f523.proto"
T524
'

f523.protochain
f522.proto"
T523
'

f522.protochain
f521.proto"
T522
'

f521.protochain
f520.proto"
T521
'

f520.protochain
f519.proto"
T520
'

f519.protochain
f518.proto"
T519
'

f518.protochain
f517.proto"
T518
'

f517.protochain
f516.proto"
T517
'

f516.protochain
f515.proto"
T516
'

f515.protochain
f514.proto"
T515
'

f514.protochain
f513.proto"
T514
'

f513.protochain
f512.proto"
T513
'

f512.protochain
f511.proto"
T512
'

f511.protochain
f510.proto"
T511
'

f510.protochain
f509.proto"
T510
'

f509.protochain
f508.proto"
T509
'

f508.protochain
f507.proto"
T508
'

f507.protochain
f506.proto"
T507
'

f506.protochain
f505.proto"
T506
'

f505.protochain
f504.proto"
T505
'

f504.protochain
f503.proto"
T504
'

f503.protochain
f502.proto"
T503
'

f502.protochain
f501.proto"
T502
'

f501.protochain
f500.proto"
T501
'

f500.protochain
f499.proto"
T500
'

f499.protochain
f498.proto"
T499
'

f498.protochain
f497.proto"
T498
'

f497.protochain
f496.proto"
T497
'

f496.protochain
f495.proto"
T496
'

f495.protochain
f494.proto"
T495
'

f494.protochain
f493.proto"
T494
'

f493.protochain
f492.proto"
T493
'

f492.protochain
f491.proto"
T492
'

f491.protochain
f490.proto"
T491
'

f490.protochain
f489.proto"
T490
'

f489.protochain
f488.proto"
T489
'

f488.protochain
f487.proto"
T488
'

f487.protochain
f486.proto"
T487
'

f486.protochain
f485.proto"
T486
'

f485.protochain
f484.proto"
T485
'

f484.protochain
f483.proto"
T484
'

f483.protochain
f482.proto"
T483
'

f482.protochain
f481.proto"
T482
'

f481.protochain
f480.proto"
T481
'

f480.protochain
f479.proto"
T480
'

f479.protochain
f478.proto"
T479
'

f478.protochain
f477.proto"
T478
'

f477.protochain
f476.proto"
T477
'

f476.protochain
f475.proto"
T476
'

f475.protochain
f474.proto"
T475
'

f474.protochain
f473.proto"
T474
'

f473.protochain
f472.proto"
T473
'

f472.protochain
f471.proto"
T472
'

f471.protochain
f470.proto"
T471
'

f470.protochain
f469.proto"
T470
'

f469.protochain
f468.proto"
T469
'

f468.protochain
f467.proto"
T468
'

f467.protochain
f466.proto"
T467
'

f466.protochain
f465.proto"
T466
'

f465.protochain
f464.proto"
T465
'

f464.protochain
f463.proto"
T464
'

f463.protochain
f462.proto"
T463
'

f462.protochain
f461.proto"
T462
'

f461.protochain
f460.proto"
T461
'

f460.protochain
f459.proto"
T460
'

f459.protochain
f458.proto"
T459
'

f458.protochain
f457.proto"
T458
'

f457.protochain
f456.proto"
T457
'

f456.protochain
f455.proto"
T456
'

f455.protochain
f454.proto"
T455
'

f454.protochain
f453.proto"
T454
'

f453.protochain
f452.proto"
T453
'

f452.protochain
f451.proto"
T452
'

f451.protochain
f450.proto"
T451
'

f450.protochain
f449.proto"
T450
'

f449.protochain
f448.proto"
T449
'

f448.protochain
f447.proto"
T448
'

f447.protochain
f446.proto"
T447
'

f446.protochain
f445.proto"
T446
'

f445.protochain
f444.proto"
T445
'

f444.protochain
f443.proto"
T444
'

f443.protochain
f442.proto"
T443
'

f442.protochain
f441.proto"
T442
'

f441.protochain
f440.proto"
T441
'

f440.protochain
f439.proto"
T440
'

f439.protochain
f438.proto"
T439
'

f438.protochain
f437.proto"
T438
'

f437.protochain
f436.proto"
T437
'

f436.protochain
f435.proto"
T436
'

f435.protochain
f434.proto"
T435
'

f434.protochain
f433.proto"
T434
'

f433.protochain
f432.proto"
T433
'

f432.protochain
f431.proto"
T432
'

f431.protochain
f430.proto"
T431
'

f430.protochain
f429.proto"
T430
'

f429.protochain
f428.proto"
T429
'

f428.protochain
f427.proto"
T428
'

f427.protochain
f426.proto"
T427
'

f426.protochain
f425.proto"
T426
'

f425.protochain
f424.proto"
T425
'

f424.protochain
f423.proto"
T424
'

f423.protochain
f422.proto"
T423
'

f422.protochain
f421.proto"
T422
'

f421.protochain
f420.proto"
T421
'

f420.protochain
f419.proto"
T420
'

f419.protochain
f418.proto"
T419
'

f418.protochain
f417.proto"
T418
'

f417.protochain
f416.proto"
T417
'

f416.protochain
f415.proto"
T416
'

f415.protochain
f414.proto"
T415
'

f414.protochain
f413.proto"
T414
'

f413.protochain
f412.proto"
T413
'

f412.protochain
f411.proto"
T412
'

f411.protochain
f410.proto"
T411
'

f410.protochain
f409.proto"
T410
'

f409.protochain
f408.proto"
T409
'

f408.protochain
f407.proto"
T408
'

f407.protochain
f406.proto"
T407
'

f406.protochain
f405.proto"
T406
'

f405.protochain
f404.proto"
T405
'

f404.protochain
f403.proto"
T404
'

f403.protochain
f402.proto"
T403
'

f402.protochain
f401.proto"
T402
'

f401.protochain
f400.proto"
T401
'

f400.protochain
f399.proto"
T400
'

f399.protochain
f398.proto"
T399
'

f398.protochain
f397.proto"
T398
'

f397.protochain
f396.proto"
T397
'

f396.protochain
f395.proto"
T396
'

f395.protochain
f394.proto"
T395
'

f394.protochain
f393.proto"
T394
'

f393.protochain
f392.proto"
T393
'

f392.protochain
f391.proto"
T392
'

f391.protochain
f390.proto"
T391
'

f390.protochain
f389.proto"
T390
'

f389.protochain
f388.proto"
T389
'

f388.protochain
f387.proto"
T388
'

f387.protochain
f386.proto"
T387
'

f386.protochain
f385.proto"
T386
'

f385.protochain
f384.proto"
T385
'

f384.protochain
f383.proto"
T384
'

f383.protochain
f382.proto"
T383
'

f382.protochain
f381.proto"
T382
'

f381.protochain
f380.proto"
T381
'

f380.protochain
f379.proto"
T380
'

f379.protochain
f378.proto"
T379
'

f378.protochain
f377.proto"
T378
'

f377.protochain
f376.proto"
T377
'

f376.protochain
f375.proto"
T376
'

f375.protochain
f374.proto"
T375
'

f374.protochain
f373.proto"
T374
'

f373.protochain
f372.proto"
T373
'

f372.protochain
f371.proto"
T372
'

f371.protochain
f370.proto"
T371
'

f370.protochain
f369.proto"
T370
'

f369.protochain
f368.proto"
T369
'

f368.protochain
f367.proto"
T368
'

f367.protochain
f366.proto"
T367
'

f366.protochain
f365.proto"
T366
'

f365.protochain
f364.proto"
T365
'

f364.protochain
f363.proto"
T364
'

f363.protochain
f362.proto"
T363
'

f362.protochain
f361.proto"
T362
'

f361.protochain
f360.proto"
T361
'

f360.protochain
f359.proto"
T360
'

f359.protochain
f358.proto"
T359
'

f358.protochain
f357.proto"
T358
'

f357.protochain
f356.proto"
T357
'

f356.protochain
f355.proto"
T356
'

f355.protochain
f354.proto"
T355
'

f354.protochain
f353.proto"
T354
'

f353.protochain
f352.proto"
T353
'

f352.protochain
f351.proto"
T352
'

f351.protochain
f350.proto"
T351
'

f350.protochain
f349.proto"
T350
'

f349.protochain
f348.proto"
T349
'

f348.protochain
f347.proto"
T348
'

f347.protochain
f346.proto"
T347
'

f346.protochain
f345.proto"
T346
'

f345.protochain
f344.proto"
T345
'

f344.protochain
f343.proto"
T344
'

f343.protochain
f342.proto"
T343
'

f342.protochain
f341.proto"
T342
'

f341.protochain
f340.proto"
T341
'

f340.protochain
f339.proto"
T340
'

f339.protochain
f338.proto"
T339
'

f338.protochain
f337.proto"
T338
'

f337.protochain
f336.proto"
T337
'

f336.protochain
f335.proto"
T336
'

f335.protochain
f334.proto"
T335
'

f334.protochain
f333.proto"
T334
'

f333.protochain
f332.proto"
T333
'

f332.protochain
f331.proto"
T332
'

f331.protochain
f330.proto"
T331
'

f330.protochain
f329.proto"
T330
'

f329.protochain
f328.proto"
T329
'

f328.protochain
f327.proto"
T328
'

f327.protochain
f326.proto"
T327
'

f326.protochain
f325.proto"
T326
'

f325.protochain
f324.proto"
T325
'

f324.protochain
f323.proto"
T324
'

f323.protochain
f322.proto"
T323
'

f322.protochain
f321.proto"
T322
'

f321.protochain
f320.proto"
T321
'

f320.protochain
f319.proto"
T320
'

f319.protochain
f318.proto"
T319
'

f318.protochain
f317.proto"
T318
'

f317.protochain
f316.proto"
T317
'

f316.protochain
f315.proto"
T316
'

f315.protochain
f314.proto"
T315
'

f314.protochain
f313.proto"
T314
'

f313.protochain
f312.proto"
T313
'

f312.protochain
f311.proto"
T312
'

f311.protochain
f310.proto"
T311
'

f310.protochain
f309.proto"
T310
'

f309.protochain
f308.proto"
T309
'

f308.protochain
f307.proto"
T308
'

f307.protochain
f306.proto"
T307
'

f306.protochain
f305.proto"
T306
'

f305.protochain
f304.proto"
T305
'

f304.protochain
f303.proto"
T304
'

f303.protochain
f302.proto"
T303
'

f302.protochain
f301.proto"
T302
'

f301.protochain
f300.proto"
T301
'

f300.protochain
f299.proto"
T300
'

f299.protochain
f298.proto"
T299
'

f298.protochain
f297.proto"
T298
'

f297.protochain
f296.proto"
T297
'

f296.protochain
f295.proto"
T296
'

f295.protochain
f294.proto"
T295
'

f294.protochain
f293.proto"
T294
'

f293.protochain
f292.proto"
T293
'

f292.protochain
f291.proto"
T292
'

f291.protochain
f290.proto"
T291
'

f290.protochain
f289.proto"
T290
'

f289.protochain
f288.proto"
T289
'

f288.protochain
f287.proto"
T288
'

f287.protochain
f286.proto"
T287
'

f286.protochain
f285.proto"
T286
'

f285.protochain
f284.proto"
T285
'

f284.protochain
f283.proto"
T284
'

f283.protochain
f282.proto"
T283
'

f282.protochain
f281.proto"
T282
'

f281.protochain
f280.proto"
T281
'

f280.protochain
f279.proto"
T280
'

f279.protochain
f278.proto"
T279
'

f278.protochain
f277.proto"
T278
'

f277.protochain
f276.proto"
T277
'

f276.protochain
f275.proto"
T276
'

f275.protochain
f274.proto"
T275
'

f274.protochain
f273.proto"
T274
'

f273.protochain
f272.proto"
T273
'

f272.protochain
f271.proto"
T272
'

f271.protochain
f270.proto"
T271
'

f270.protochain
f269.proto"
T270
'

f269.protochain
f268.proto"
T269
'

f268.protochain
f267.proto"
T268
'

f267.protochain
f266.proto"
T267
'

f266.protochain
f265.proto"
T266
'

f265.protochain
f264.proto"
T265
'

f264.protochain
f263.proto"
T264
'

f263.protochain
f262.proto"
T263
'

f262.protochain
f261.proto"
T262
'

f261.protochain
f260.proto"
T261
'

f260.protochain
f259.proto"
T260
'

f259.protochain
f258.proto"
T259
'

f258.protochain
f257.proto"
T258
'

f257.protochain
f256.proto"
T257
'

f256.protochain
f255.proto"
T256
'

f255.protochain
f254.proto"
T255
'

f254.protochain
f253.proto"
T254
'

f253.protochain
f252.proto"
T253
'

f252.protochain
f251.proto"
T252
'

f251.protochain
f250.proto"
T251
'

f250.protochain
f249.proto"
T250
'

f249.protochain
f248.proto"
T249
'

f248.protochain
f247.proto"
T248
'

f247.protochain
f246.proto"
T247
'

f246.protochain
f245.proto"
T246
'

f245.protochain
f244.proto"
T245
'

f244.protochain
f243.proto"
T244
'

f243.protochain
f242.proto"
T243
'

f242.protochain
f241.proto"
T242
'

f241.protochain
f240.proto"
T241
'

f240.protochain
f239.proto"
T240
'

f239.protochain
f238.proto"
T239
'

f238.protochain
f237.proto"
T238
'

f237.protochain
f236.proto"
T237
'

f236.protochain
f235.proto"
T236
'

f235.protochain
f234.proto"
T235
'

f234.protochain
f233.proto"
T234
'

f233.protochain
f232.proto"
T233
'

f232.protochain
f231.proto"
T232
'

f231.protochain
f230.proto"
T231
'

f230.protochain
f229.proto"
T230
'

f229.protochain
f228.proto"
T229
'

f228.protochain
f227.proto"
T228
'

f227.protochain
f226.proto"
T227
'

f226.protochain
f225.proto"
T226
'

f225.protochain
f224.proto"
T225
'

f224.protochain
f223.proto"
T224
'

f223.protochain
f222.proto"
T223
'

f222.protochain
f221.proto"
T222
'

f221.protochain
f220.proto"
T221
'

f220.protochain
f219.proto"
T220
'

f219.protochain
f218.proto"
T219
'

f218.protochain
f217.proto"
T218
'

f217.protochain
f216.proto"
T217
'

f216.protochain
f215.proto"
T216
'

f215.protochain
f214.proto"
T215
'

f214.protochain
f213.proto"
T214
'

f213.protochain
f212.proto"
T213
'

f212.protochain
f211.proto"
T212
'

f211.protochain
f210.proto"
T211
'

f210.protochain
f209.proto"
T210
'

f209.protochain
f208.proto"
T209
'

f208.protochain
f207.proto"
T208
'

f207.protochain
f206.proto"
T207
'

f206.protochain
f205.proto"
T206
'

f205.protochain
f204.proto"
T205
'

f204.protochain
f203.proto"
T204
'

f203.protochain
f202.proto"
T203
'

f202.protochain
f201.proto"
T202
'

f201.protochain
f200.proto"
T201
'

f200.protochain
f199.proto"
T200
'

f199.protochain
f198.proto"
T199
'

f198.protochain
f197.proto"
T198
'

f197.protochain
f196.proto"
T197
'

f196.protochain
f195.proto"
T196
'

f195.protochain
f194.proto"
T195
'

f194.protochain
f193.proto"
T194
'

f193.protochain
f192.proto"
T193
'

f192.protochain
f191.proto"
T192
'

f191.protochain
f190.proto"
T191
'

f190.protochain
f189.proto"
T190
'

f189.protochain
f188.proto"
T189
'

f188.protochain
f187.proto"
T188
'

f187.protochain
f186.proto"
T187
'

f186.protochain
f185.proto"
T186
'

f185.protochain
f184.proto"
T185
'

f184.protochain
f183.proto"
T184
'

f183.protochain
f182.proto"
T183
'

f182.protochain
f181.proto"
T182
'

f181.protochain
f180.proto"
T181
'

f180.protochain
f179.proto"
T180
'

f179.protochain
f178.proto"
T179
'

f178.protochain
f177.proto"
T178
'

f177.protochain
f176.proto"
T177
'

f176.protochain
f175.proto"
T176
'

f175.protochain
f174.proto"
T175
'

f174.protochain
f173.proto"
T174
'

f173.protochain
f172.proto"
T173
'

f172.protochain
f171.proto"
T172
'

f171.protochain
f170.proto"
T171
'

f170.protochain
f169.proto"
T170
'

f169.protochain
f168.proto"
T169
'

f168.protochain
f167.proto"
T168
'

f167.protochain
f166.proto"
T167
'

f166.protochain
f165.proto"
T166
'

f165.protochain
f164.proto"
T165
'

f164.protochain
f163.proto"
T164
'

f163.protochain
f162.proto"
T163
'

f162.protochain
f161.proto"
T162
'

f161.protochain
f160.proto"
T161
'

f160.protochain
f159.proto"
T160
'

f159.protochain
f158.proto"
T159
'

f158.protochain
f157.proto"
T158
'

f157.protochain
f156.proto"
T157
'

f156.protochain
f155.proto"
T156
'

f155.protochain
f154.proto"
T155
'

f154.protochain
f153.proto"
T154
'

f153.protochain
f152.proto"
T153
'

f152.protochain
f151.proto"
T152
'

f151.protochain
f150.proto"
T151
'

f150.protochain
f149.proto"
T150
'

f149.protochain
f148.proto"
T149
'

f148.protochain
f147.proto"
T148
'

f147.protochain
f146.proto"
T147
'

f146.protochain
f145.proto"
T146
'

f145.protochain
f144.proto"
T145
'

f144.protochain
f143.proto"
T144
'

f143.protochain
f142.proto"
T143
'

f142.protochain
f141.proto"
T142
'

f141.protochain
f140.proto"
T141
'

f140.protochain
f139.proto"
T140
'

f139.protochain
f138.proto"
T139
'

f138.protochain
f137.proto"
T138
'

f137.protochain
f136.proto"
T137
'

f136.protochain
f135.proto"
T136
'

f135.protochain
f134.proto"
T135
'

f134.protochain
f133.proto"
T134
'

f133.protochain
f132.proto"
T133
'

f132.protochain
f131.proto"
T132
'

f131.protochain
f130.proto"
T131
'

f130.protochain
f129.proto"
T130
'

f129.protochain
f128.proto"
T129
'

f128.protochain
f127.proto"
T128
'

f127.protochain
f126.proto"
T127
'

f126.protochain
f125.proto"
T126
'

f125.protochain
f124.proto"
T125
'

f124.protochain
f123.proto"
T124
'

f123.protochain
f122.proto"
T123
'

f122.protochain
f121.proto"
T122
'

f121.protochain
f120.proto"
T121
'

f120.protochain
f119.proto"
T120
'

f119.protochain
f118.proto"
T119
'

f118.protochain
f117.proto"
T118
'

f117.protochain
f116.proto"
T117
'

f116.protochain
f115.proto"
T116
'

f115.protochain
f114.proto"
T115
'

f114.protochain
f113.proto"
T114
'

f113.protochain
f112.proto"
T113
'

f112.protochain
f111.proto"
T112
'

f111.protochain
f110.proto"
T111
'

f110.protochain
f109.proto"
T110
'

f109.protochain
f108.proto"
T109
'

f108.protochain
f107.proto"
T108
'

f107.protochain
f106.proto"
T107
'

f106.protochain
f105.proto"
T106
'

f105.protochain
f104.proto"
T105
'

f104.protochain
f103.proto"
T104
'

f103.protochain
f102.proto"
T103
'

f102.protochain
f101.proto"
T102
'

f101.protochain
f100.proto"
T101
&

f100.protochain	f99.proto"
T100
$
	f99.protochain	f98.proto"
T99
$
	f98.protochain	f97.proto"
T98
$
	f97.protochain	f96.proto"
T97
$
	f96.protochain	f95.proto"
T96
$
	f95.protochain	f94.proto"
T95
$
	f94.protochain	f93.proto"
T94
$
	f93.protochain	f92.proto"
T93
$
	f92.protochain	f91.proto"
T92
$
	f91.protochain	f90.proto"
T91
$
	f90.protochain	f89.proto"
T90
$
	f89.protochain	f88.proto"
T89
$
	f88.protochain	f87.proto"
T88
$
	f87.protochain	f86.proto"
T87
$
	f86.protochain	f85.proto"
T86
$
	f85.protochain	f84.proto"
T85
$
	f84.protochain	f83.proto"
T84
$
	f83.protochain	f82.proto"
T83
$
	f82.protochain	f81.proto"
T82
$
	f81.protochain	f80.proto"
T81
$
	f80.protochain	f79.proto"
T80
$
	f79.protochain	f78.proto"
T79
$
	f78.protochain	f77.proto"
T78
$
	f77.protochain	f76.proto"
T77
$
	f76.protochain	f75.proto"
T76
$
	f75.protochain	f74.proto"
T75
$
	f74.protochain	f73.proto"
T74
$
	f73.protochain	f72.proto"
T73
$
	f72.protochain	f71.proto"
T72
$
	f71.protochain	f70.proto"
T71
$
	f70.protochain	f69.proto"
T70
$
	f69.protochain	f68.proto"
T69
$
	f68.protochain	f67.proto"
T68
$
	f67.protochain	f66.proto"
T67
$
	f66.protochain	f65.proto"
T66
$
	f65.protochain	f64.proto"
T65
$
	f64.protochain	f63.proto"
T64
$
	f63.protochain	f62.proto"
T63
$
	f62.protochain	f61.proto"
T62
$
	f61.protochain	f60.proto"
T61
$
	f60.protochain	f59.proto"
T60
$
	f59.protochain	f58.proto"
T59
$
	f58.protochain	f57.proto"
T58
$
	f57.protochain	f56.proto"
T57
$
	f56.protochain	f55.proto"
T56
$
	f55.protochain	f54.proto"
T55
$
	f54.protochain	f53.proto"
T54
$
	f53.protochain	f52.proto"
T53
$
	f52.protochain	f51.proto"
T52
$
	f51.protochain	f50.proto"
T51
$
	f50.protochain	f49.proto"
T50
$
	f49.protochain	f48.proto"
T49
$
	f48.protochain	f47.proto"
T48
$
	f47.protochain	f46.proto"
T47
$
	f46.protochain	f45.proto"
T46
$
	f45.protochain	f44.proto"
T45
$
	f44.protochain	f43.proto"
T44
$
	f43.protochain	f42.proto"
T43
$
	f42.protochain	f41.proto"
T42
$
	f41.protochain	f40.proto"
T41
$
	f40.protochain	f39.proto"
T40
$
	f39.protochain	f38.proto"
T39
$
	f38.protochain	f37.proto"
T38
$
	f37.protochain	f36.proto"
T37
$
	f36.protochain	f35.proto"
T36
$
	f35.protochain	f34.proto"
T35
$
	f34.protochain	f33.proto"
T34
$
	f33.protochain	f32.proto"
T33
$
	f32.protochain	f31.proto"
T32
$
	f31.protochain	f30.proto"
T31
$
	f30.protochain	f29.proto"
T30
$
	f29.protochain	f28.proto"
T29
$
	f28.protochain	f27.proto"
T28
$
	f27.protochain	f26.proto"
T27
$
	f26.protochain	f25.proto"
T26
$
	f25.protochain	f24.proto"
T25
$
	f24.protochain	f23.proto"
T24
$
	f23.protochain	f22.proto"
T23
$
	f22.protochain	f21.proto"
T22
$
	f21.protochain	f20.proto"
T21
$
	f20.protochain	f19.proto"
T20
$
	f19.protochain	f18.proto"
T19
$
	f18.protochain	f17.proto"
T18
$
	f17.protochain	f16.proto"
T17
$
	f16.protochain	f15.proto"
T16
$
	f15.protochain	f14.proto"
T15
$
	f14.protochain	f13.proto"
T14
$
	f13.protochain	f12.proto"
T13
$
	f12.protochain	f11.proto"
T12
$
	f11.protochain	f10.proto"
T11
#
	f10.protochainf9.proto"
T10
!
f9.protochainf8.proto"
T9
!
f8.protochainf7.proto"
T8
!
f7.protochainf6.proto"
T7
!
f6.protochainf5.proto"
T6
!
f5.protochainf4.proto"
T5
!
f4.protochainf3.proto"
T4
!
f3.protochainf2.proto"
T3
!
f2.protochainf1.proto"
T2
!
f1.protochainf0.proto"
T1

f0.protochain"
T0